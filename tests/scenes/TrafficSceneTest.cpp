#include <algorithm>
#include <functional>
#include <sstream>

#include "SceneFixture.h"
#include "engine/ui/UiComponents.h"
#include "scripts/gameplay/Traffic.h"

namespace sky::test {
namespace {

// Level 1's first car, CarA, drives along x from -59.5 with its body in the lane at z 2.5; whatever
// stands in that lane at x 20 is in its way.
struct TrafficSceneTest : SceneFixture {
    ObjectId car;
    CarDriving* driving = nullptr;

    void SetUp() override {
        SceneFixture::SetUp();
        begin();
    }
    // A fresh attempt at level 1 with bus 1.
    void begin() {
        play(1, 1);
        car = world().find("CarA");
        driving = get<CarDriving>(car);
        ASSERT_NE(driving, nullptr);
    }
    Vec3 pos(ObjectId id) { return world().worldPosition(id); }
    float nose() { return pos(car).x + CarDriving::kHalfLength; }
    float life() { return get<UiSlider>(world().find("LifeBar"))->value; }
    size_t horns() {
        auto& played = game->recordedSound().played;
        return size_t(std::count(played.begin(), played.end(), Sound::Horn));
    }
    // Puts a pedestrian or a car where it stands still: its own walking or driving switched off.
    void stand(const char* name, Vec3 at, float yaw) {
        ObjectId id = world().find(name);
        get<CarDriving>(id)->setEnabled(false);
        std::ostringstream cmd;
        cmd << "place " << name << " " << at.x << " " << at.y << " " << at.z << " " << yaw;
        ASSERT_EQ(run(cmd.str()), "ok");
    }
};

TEST_F(TrafficSceneTest, ACarStopsShortOfWhatStandsInItsLaneWaitsAndDrivesOnWhenItHasGone) {
    struct Case {
        const char* what;
        const char* blocker;
        Vec3 at;
        float yaw;
        float nearFace; // x of the side that faces the car
        bool horn;      // a standing bus is hooted at
        std::function<void(TrafficSceneTest&)> clear;
    };
    const Case cases[] = {
        {"a standing bus",
         "Bus1",
         {20, 0, 2.5f},
         90,
         14,
         true,
         [](TrafficSceneTest& t) { ASSERT_EQ(t.run("place Bus1 2.5 0 78 0"), "ok"); }},
        {"a bus across its lane that drives off",
         "Bus1",
         {20, 0, 2.5f},
         0,
         18.75f,
         true,
         [](TrafficSceneTest& t) {
             ASSERT_EQ(t.run("drive 1 0 0"), "ok");
             t.frames(240);
             ASSERT_EQ(t.run("drive 0 0 1"), "ok");
         }},
        {"another car",
         "CarB",
         {20, 0, 0},
         -90,
         17.9f,
         false,
         [](TrafficSceneTest& t) { t.stand("CarB", Vec3(-59.5f, 0, -100), -90); }},
        {"a pedestrian on a crossing",
         "WalkerA",
         {20, 0.18f, 2.5f},
         0,
         19.6f,
         false,
         [](TrafficSceneTest& t) {
             t.stand("WalkerA", Vec3(3.84f, 0.18f, -50), 0);
             t.get<CarDriving>(t.world().find("WalkerA"))->setEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        ObjectId blocker = world().find(c.blocker);
        if (std::string(c.blocker) == "Bus1") {
            std::ostringstream cmd;
            cmd << "place Bus1 " << c.at.x << " " << c.at.y << " " << c.at.z << " " << c.yaw;
            ASSERT_EQ(run(cmd.str()), "ok");
        } else {
            stand(c.blocker, c.at, c.yaw);
        }
        frames(30); // a bus settles on its wheels
        Vec3 blockerAt = pos(blocker);
        int frame = 0;
        while (driving->pace() > 0 && frame++ < 20 * 60)
            frames(1);
        ASSERT_EQ(driving->pace(), 0.0f) << "it stops";
        EXPECT_EQ(driving->blockedBy(), blocker);
        float gap = c.nearFace - nose();
        EXPECT_GT(gap, 1.5f) << "short of it";
        EXPECT_LT(gap, 2.5f);
        float stoppedAt = pos(car).x;
        frames(4 * 60);
        EXPECT_NEAR(pos(car).x, stoppedAt, 0.01f) << "it waits";
        EXPECT_LT(glm::distance(pos(blocker), blockerAt), 0.05f) << "and pushes nothing";
        EXPECT_EQ(horns(), c.horn ? 1u : 0u) << "a wait behind a standing bus is hooted at once";
        c.clear(*this);
        frames(6 * 60);
        EXPECT_GT(pos(car).x, c.at.x + 5) << "it drove on";
        EXPECT_NEAR(pos(car).z, 0.0f, 1e-3f) << "on its line";
        EXPECT_EQ(driving->pace(), driving->mf_carSpeed) << "back at its own speed";
        EXPECT_EQ(life(), 100.0f) << "nothing was touched";
    }
}

// Every traffic car of every level looks ahead from its body in the lane and rolls its wheels with it.
TEST_F(TrafficSceneTest, EveryLevelsTrafficGivesWayAndRolls) {
    int cars = 0;
    for (int level = 1; level <= 20; ++level) {
        ObjectId group = at("World/Levels/Level" + std::to_string(level));
        ASSERT_TRUE(world().valid(group)) << level;
        for (ObjectId id : world().at(group).children()) {
            const GameObject& o = world().at(id);
            const CarDriving* d = o.get<CarDriving>();
            if (o.tag != "aicar" || !d) continue;
            SCOPED_TRACE("Level" + std::to_string(level) + "/" + o.name());
            ++cars;
            ASSERT_TRUE(world().valid(d->CarBody)) << "it looks ahead";
            EXPECT_EQ(world().at(d->CarBody).parent(), id);
            for (const char* axle : {"AxleF", "AxleR"}) {
                ObjectId a = world().childByName(d->CarBody, axle);
                ASSERT_TRUE(world().valid(a)) << axle;
                const WheelRotation* w = world().at(a).get<WheelRotation>();
                ASSERT_NE(w, nullptr) << axle;
                EXPECT_EQ(w->Car, id) << axle;
            }
        }
    }
    EXPECT_EQ(cars, 120);
}

// The wheels of a moving car roll; those of a waiting car and of a parked one stand still.
TEST_F(TrafficSceneTest, WheelsTurnOnMovingTrafficOnly) {
    // A car's wheels turn on their axles, two at a time.
    ObjectId wheel = at("World/Levels/Level1/CarA/Car/AxleF"), parked = at("World/Town/ParkedCar0/AxleF");
    ASSERT_TRUE(world().valid(wheel));
    ASSERT_TRUE(world().valid(parked));
    auto turn = [&](ObjectId w) { return world().at(w).localRotation(); };
    auto turnedBy = [&](Quat a, Quat b) {
        return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
    };
    Quat rolling = turn(wheel), still = turn(parked);
    frames(3);
    EXPECT_NEAR(turnedBy(rolling, turn(wheel)), 3 * WheelRotation::kDegreesPerSecond / 60, 0.5f)
        << "the full rate at the car's own speed";
    Vec3 axis = glm::axis(glm::normalize(glm::inverse(rolling) * turn(wheel)));
    EXPECT_NEAR(std::abs(axis.x), 1.0f, 1e-3f) << "about its own axle";
    // Rolling forwards: it turns about the axis that takes its top the way the car goes.
    Quat before = world().worldRotation(wheel);
    frames(1);
    Quat step = glm::normalize(world().worldRotation(wheel) * glm::inverse(before));
    Vec3 carForward = forwardOf(world().worldRotation(car));
    EXPECT_GT(glm::dot(glm::axis(step), glm::cross(Vec3(0, 1, 0), carForward)), 0.99f) << "forwards";
    EXPECT_EQ(turn(parked), still) << "a parked car's wheels stand";

    ASSERT_EQ(run("place Bus1 20 0 2.5 90"), "ok");
    int frame = 0;
    while (driving->pace() > 0 && frame++ < 20 * 60)
        frames(1);
    frames(2);
    Quat waiting = turn(wheel);
    frames(60);
    EXPECT_EQ(turn(wheel), waiting) << "a waiting car's wheels stand";
}

// The menu's bus drives in on a tween, stands while the aircraft flies, then shuttles: its wheels turn
// while it moves only.
TEST_F(TrafficSceneTest, TheMenuBusWheelsTurnWhileItMoves) {
    boot("Menu");
    ObjectId wheel = at("World/Bus/WheelRL");
    ASSERT_TRUE(world().valid(wheel));
    auto turnsOver = [&](int n) {
        Quat before = world().at(wheel).localRotation();
        frames(n);
        return glm::degrees(
            glm::angle(glm::normalize(glm::inverse(before) * world().at(wheel).localRotation())));
    };
    frames(60);
    EXPECT_GT(turnsOver(30), 20.0f) << "driving in";
    frames(9 * 60); // 10.5 s: at its stand
    EXPECT_LT(turnsOver(120), 0.01f) << "standing";
    frames(5 * 60); // 17.5 s: shuttling
    EXPECT_NEAR(turnsOver(30), 100.0f, 1.0f) << "at the full rate";
}

} // namespace
} // namespace sky::test
