#include "SceneFixture.h"
#include "scripts/gameplay/Traffic.h"
#include "scripts/gameplay/WaitForBus.h"

namespace sky::test {
namespace {

// Pedestrians on the real level 1 meet a bus: one standing on their crossing is waited for, and walked
// past once it has gone; one driven into a pedestrian fails the level.
struct PedestrianTest : SceneFixture {
    ObjectId walker() { return world().find("WalkerA"); } // crosses the road at z -50, x 7.4 to -7.4
    Vec3 walkerAt() { return world().worldPosition(walker()); }
};

TEST_F(PedestrianTest, APedestrianWaitsForAStandingBusThenWalksOn) {
    play(1, 1);
    ASSERT_EQ(run("place Bus1 2.5 0 -45.5 0"), "ok"); // its nose on the crossing, in the walker's way
    bool waited = false;
    for (int s = 0; s < 30; ++s) {
        frames(60);
        ASSERT_EQ(scene(), "MainGameScene") << "after " << s + 1 << " s: " << run("get FailedReason");
        waited = waited || get<WaitForBus>(walker())->waiting();
    }
    ASSERT_TRUE(waited) << "the walker's way crosses the bus within 30 s";
    Vec3 held = walkerAt();
    EXPECT_GT(std::abs(held.x - 2.5f), 1.25f + 0.4f) << "it stands short of the bus's side";
    frames(120);
    EXPECT_LT(glm::distance(walkerAt(), held), 0.01f) << "and waits there";

    ASSERT_EQ(run("drive 0.5 0 0"), "ok"); // the bus drives off along its lane
    frames(300);
    ASSERT_EQ(run("drive off"), "ok");
    EXPECT_EQ(scene(), "MainGameScene");
    frames(120);
    EXPECT_FALSE(get<WaitForBus>(walker())->waiting());
    EXPECT_GT(glm::distance(walkerAt(), held), 1.0f) << "the walker goes on once the bus has gone";
}

TEST_F(PedestrianTest, ABusDrivenIntoAPedestrianFailsTheLevel) {
    play(1, 1);
    ObjectId w = walker();
    get<CarDriving>(w)->setEnabled(false); // the walker stands in the lane
    ASSERT_EQ(run("place WalkerA 2.5 0.18 -50 90"), "ok");
    ASSERT_EQ(run("place Bus1 2.5 0 -30 0"), "ok");
    frames(10);
    ASSERT_EQ(run("drive 0.6 0 0"), "ok");
    int frames = framesUntilSceneChanges(600);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(scene(), "LevelFail");
    EXPECT_EQ(run("get FailedReason"), "You killed humans!! Drive Carefully...");
}

} // namespace
} // namespace sky::test
