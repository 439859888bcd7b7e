#include "GameplayFixture.h"
#include "scripts/gameplay/ParkBtnAction.h"

namespace sky::test {
namespace {

using Kind = ContactEvent::Kind;

struct GameplaySoundsTest : BusFixture {
    size_t played(Sound s) { return size_t(std::count(sound.played.begin(), sound.played.end(), s)); }
};

TEST_F(GameplaySoundsTest, ATrafficCrashIsHeardAndNothingElseIs) {
    sound.played.clear();
    for (const char* other : {"Wall", "Pedestrian", "Car"}) {
        engine.reportContact({Kind::CollisionEnter, bus, level(other)});
        frame();
    }
    EXPECT_EQ(sound.played, std::vector<Sound>{Sound::Crash});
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
