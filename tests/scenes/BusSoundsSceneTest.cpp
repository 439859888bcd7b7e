#include <algorithm>
#include <cmath>
#include <sstream>

#include "SceneFixture.h"
#include "engine/ui/UiComponents.h"
#include "scripts/gameplay/BusSounds.h"
#include "scripts/gameplay/DriveCamera.h"
#include "scripts/gameplay/ParkBtnAction.h"
#include "scripts/gameplay/Traffic.h"

namespace sky::test {
namespace {

// The bus's own sounds and the feel of a hit, in the real game on level 2 (no help page) with bus 1.
struct BusSoundsSceneTest : SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        play(2, 1);
        ASSERT_EQ(run("active Bus1"), "yes");
    }
    size_t count(Sound s) {
        const auto& played = game->recordedSound().played;
        return size_t(std::count(played.begin(), played.end(), s));
    }
    float speed() { return std::stof(run("speed Bus1")); }
    float life() { return get<UiSlider>(world().find("LifeBar"))->value; }
    std::string gear() { return run("text SpeedGear"); }
    void drive(const std::string& pedals) { ASSERT_EQ(run("drive " + pedals), "ok"); }
    void place(Vec3 at, float yaw) {
        std::ostringstream cmd;
        cmd << "place Bus1 " << at.x << " " << at.y << " " << at.z << " " << yaw;
        ASSERT_EQ(run(cmd.str()), "ok");
    }
    // Brakes nearly to a stand and lets go of every pedal: the bus holds itself there, where the brake
    // held on would back it up.
    void brakeToAStand() {
        drive("0 0 1");
        for (int i = 0; i < 600 && speed() > 2; ++i)
            frames(1);
        drive("0 0 0");
        frames(30);
    }
};

// The open apron, clear of the aircraft, heading -Z.
constexpr Vec3 kApron{75, 0, -275};

TEST_F(BusSoundsSceneTest, TheAirBrakeHissesOnceWhenTheBusStandsAfterMoving) {
    place(kApron, 0);
    frames(120);
    EXPECT_EQ(count(Sound::AirBrake), 0u) << "standing from the start is no stop";
    drive("1 0 0");
    frames(180);
    ASSERT_GT(speed(), 15);
    brakeToAStand();
    frames(5);
    EXPECT_EQ(count(Sound::AirBrake), 1u) << "it stood";
    frames(180);
    EXPECT_EQ(count(Sound::AirBrake), 1u) << "once, not while it goes on standing";
    // A crawl is not a journey: no hiss after creeping a metre.
    ASSERT_LT(speed(), 1) << "it stands";
    drive("0.05 0 0");
    frames(10);
    ASSERT_LT(speed(), BusSounds::kMovedKmh);
    brakeToAStand();
    frames(60);
    EXPECT_EQ(count(Sound::AirBrake), 1u);
    drive("1 0 0");
    frames(180);
    brakeToAStand();
    frames(5);
    EXPECT_EQ(count(Sound::AirBrake), 2u) << "every stop after moving";
}

TEST_F(BusSoundsSceneTest, TheBeeperAndTheRSoundAndShowWhileReversingAndStopGoingForward) {
    place(kApron, 0);
    frames(60);
    EXPECT_EQ(gear(), "");
    drive("0 0 1"); // the brake at a standstill backs the bus up
    frames(1);
    EXPECT_EQ(gear(), "R") << "shown as soon as the brake is held at a standstill";
    EXPECT_EQ(count(Sound::ReverseBeep), 1u) << "the first beep at once";
    Vec3 start = world().worldPosition(world().find("Bus1"));
    frames(179);
    EXPECT_EQ(count(Sound::ReverseBeep), 4u) << "one beep every 0.9 s for 3 s";
    EXPECT_GT(world().worldPosition(world().find("Bus1")).z, start.z + 2) << "it backs up";
    EXPECT_EQ(gear(), "R");
    // Forward again: the throttle brakes the backing bus, then drives it on.
    drive("1 0 0");
    frames(240);
    ASSERT_GT(speed(), 5);
    size_t beeps = count(Sound::ReverseBeep);
    EXPECT_EQ(gear(), "");
    frames(180);
    EXPECT_EQ(count(Sound::ReverseBeep), beeps) << "silent going forward";
}

TEST_F(BusSoundsSceneTest, TheDoorsAreHeardAsTheyOpenAndClose) {
    game->recordedSound().played.clear();
    ObjectId bus = world().find("Bus1");
    component<ParkBtnAction>(bus).ParkBtn();
    EXPECT_EQ(count(Sound::DoorOpen), 1u);
    EXPECT_EQ(count(Sound::DoorClose), 0u);
    frames(60 * 8);
    EXPECT_EQ(count(Sound::DoorClose), 1u);
}

// The lamp post nearest to `near`: its pole, which carries the collider.
ObjectId nearestPole(SceneFixture& t, Vec3 near) {
    ObjectId best;
    float bestDistance = 1e9f;
    for (ObjectId root : t.world().roots())
        t.eachActive(root, [&](ObjectId id) {
            if (t.world().at(id).name() != "Pole") return;
            float d = glm::distance(t.world().worldPosition(id), near);
            if (d < bestDistance) best = id, bestDistance = d;
        });
    return best;
}

// A lamp post on the east pavement of the avenue at x 0, with 27 m of pavement before it going -Z.
constexpr Vec3 kByTheLamp{8.5f, 0, -50};

TEST_F(BusSoundsSceneTest, ALampPostIsFeltAsAScrapeAndAPunchAndCostsNoLife) {
    DriveCamera& camera = component<DriveCamera>(world().find("DriveCamera"));
    struct Case {
        const char* what;
        float throttle;
    };
    const Case cases[] = {{"a nudge", 0.1f}, {"a hard hit", 1.0f}};
    float volumes[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].what);
        ObjectId pole = nearestPole(*this, kByTheLamp);
        ASSERT_TRUE(pole);
        Vec3 at = world().worldPosition(pole);
        ASSERT_LT(glm::distance(at, kByTheLamp), 1.0f);
        // Its nose a few metres short of the pole, heading -Z straight at it.
        place({at.x, 0, at.z + 20}, 0);
        frames(30);
        auto& sound = game->recordedSound();
        sound.played.clear();
        sound.volumes.clear();
        drive(std::to_string(cases[i].throttle) + " 0 0");
        float punch = 0;
        for (int f = 0; f < 600 && count(Sound::Scrape) == 0; ++f) {
            frames(1);
            punch = std::max(punch, camera.punch());
        }
        ASSERT_EQ(count(Sound::Scrape), 1u) << "the hit is heard; pole at " << at.x << " " << at.z
                                            << ", bus at " << run("pos Bus1") << " " << run("speed Bus1");
        for (int f = 0; f < 15; ++f) {
            frames(1);
            punch = std::max(punch, camera.punch());
        }
        EXPECT_GT(punch, 0.0f) << "and felt";
        EXPECT_EQ(count(Sound::Crash), 0u);
        EXPECT_EQ(life(), 100.0f) << "scenery costs no life";
        volumes[i] = sound.volumes[size_t(std::find(sound.played.begin(), sound.played.end(), Sound::Scrape) -
                                          sound.played.begin())];
        drive("0 0 0");
        frames(60);
    }
    EXPECT_LT(volumes[0], volumes[1]) << "a nudge is quieter than a hard hit";
}

TEST_F(BusSoundsSceneTest, ATrafficCarIsStillACrashThatCostsLifeNotAScrape) {
    ObjectId car = world().find("CarA");
    component<CarDriving>(car).setEnabled(false); // it stands where it is put
    ASSERT_EQ(run("place CarA 75 0 -300 90"), "ok");
    place(kApron, 0); // 25 m short of it, heading at it
    frames(30);
    game->recordedSound().played.clear();
    drive("1 0 0");
    for (int f = 0; f < 600 && count(Sound::Crash) == 0; ++f)
        frames(1);
    EXPECT_EQ(count(Sound::Crash), 1u);
    EXPECT_EQ(count(Sound::Scrape), 0u);
    EXPECT_EQ(life(), 90.0f);
}

} // namespace
} // namespace sky::test
