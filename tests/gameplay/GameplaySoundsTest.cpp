#include <string>

#include "GameplayFixture.h"
#include "scripts/gameplay/ParkBtnAction.h"

namespace sky::test {
namespace {

using Kind = ContactEvent::Kind;

struct GameplaySoundsTest : BusFixture {
    size_t played(Sound s) { return size_t(std::count(sound.played.begin(), sound.played.end(), s)); }
};

// A car is a crash; a wall is a scrape as loud as the bus was fast, and nothing when it barely touched;
// a pedestrian is judged elsewhere and makes no sound here.
TEST_F(GameplaySoundsTest, ATrafficCrashIsACrashAndAWallAScrapeScaledByTheSpeed) {
    struct Case {
        const char* other;
        float speed; // m/s the bus had
        std::vector<Sound> heard;
        float volume;
    };
    const Case cases[] = {
        {"Wall", 0.1f, {}, 0},    {"Wall", 2, {Sound::Scrape}, 0.4f}, {"Wall", 30, {Sound::Scrape}, 1},
        {"Pedestrian", 5, {}, 0}, {"Car", 5, {Sound::Crash}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.other) + " at " + std::to_string(c.speed));
        bodies.velocities[bus] = Vec3(0, 0, -c.speed);
        frame();
        sound.played.clear();
        sound.volumes.clear();
        engine.reportContact({Kind::CollisionEnter, bus, level(c.other)});
        frame();
        EXPECT_EQ(sound.played, c.heard);
        if (!c.heard.empty()) {
            EXPECT_FLOAT_EQ(sound.volumes.at(0), c.volume);
        }
    }
}

// The doors are heard when they start to move: open at the press, closed 7.9 s later.
TEST_F(GameplaySoundsTest, TheDoorsAreHeardAsTheyMove) {
    engine.reportContact({Kind::TriggerStay, level("ParkCollider"), bus});
    frame();
    sound.played.clear();
    ParkBtnAction& action = *world().at(bus).get<ParkBtnAction>();
    action.ParkBtn();
    EXPECT_EQ(sound.played, std::vector<Sound>{Sound::DoorOpen});
    action.ParkBtn();
    EXPECT_EQ(played(Sound::DoorOpen), 1u) << "a second press opens nothing";
    expectTimeline({{474, "the doors close", [&] { return played(Sound::DoorClose) == 1; }}}, 600);
    EXPECT_EQ(sound.played, (std::vector<Sound>{Sound::DoorOpen, Sound::DoorClose}));
}

} // namespace
} // namespace sky::test
