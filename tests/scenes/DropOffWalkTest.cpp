#include <sstream>

#include "SceneFixture.h"

namespace sky::test {
namespace {

// The drop-off in the shipped scene: the stand lies beside the aircraft's steps; at the press of DROP OFF
// the two passengers step out of the bus's door and hurry up the steps, and the aircraft leaves on the
// times it always had (frames at 60 a second from the press), taking aboard whoever is still on the way
// as it turns under the cut to its camera.
constexpr int kTurnFrame = 66;      // 1.1 s: the aircraft turns and starts its 6 s run
constexpr int kCompleteFrame = 247; // 4.1 s: "LevelComplete" is asked for, and comes in the frame after
constexpr float kPace = 2.0f;       // metres per second

struct Stand {
    int level, bus;
    Vec3 stop;
    float stopYaw;
};

std::string place(const std::string& bus, Vec3 p, float yaw) {
    std::ostringstream out;
    out << "place " << bus << " " << p.x << " " << p.y << " " << p.z << " " << yaw;
    return out.str();
}

struct DropOffWalkTest : SceneFixture, ::testing::WithParamInterface<Stand> {
    ObjectId aircraft, boarder[2];
    bool turned() {
        Quat want = world().worldRotation(at("World/Departure/FlightRotation"));
        return std::abs(glm::dot(world().worldRotation(aircraft), want)) > 1 - 1e-6f;
    }
    bool shown(int k) { return world().activeInHierarchy(boarder[k]); }
    Vec3 pos(ObjectId o) { return world().worldPosition(o); }
    // Plays the level to the drop-off through the console: park at the stop, board, stand in the drop bay.
    void driveToTheDropOff(const Stand& s, const std::string& bus) {
        play(s.level, s.bus);
        if (s.level == 1) {
            frames(30);
            ASSERT_EQ(run("press HelpOKBtn"), "ok");
        }
        ASSERT_EQ(run(place(bus, s.stop, s.stopYaw)), "ok");
        frames(10);
        ASSERT_EQ(run("press ParkButton"), "ok");
        frames(700);
        ASSERT_EQ(run(place(bus, kDropStand, kDropStandYaw)), "ok");
        frames(10);
        ASSERT_EQ(run("active DropButton"), "yes");
        aircraft = at("World/Aircraft");
        boarder[0] = at("World/Aircraft/Boarding/Boarder1");
        boarder[1] = at("World/Aircraft/Boarding/Boarder2");
        ASSERT_FALSE(shown(0) || shown(1)) << "nobody walks to the aircraft before the drop";
    }
};

TEST_P(DropOffWalkTest, ThePassengersAreAboardAsTheAircraftTurnsOnItsOwnTimes) {
    const Stand& s = GetParam();
    const std::string bus = "Bus" + std::to_string(s.bus);
    driveToTheDropOff(s, bus);
    Vec3 door = pos(at("World/Buses/" + bus + "/Climbingpoint1"));
    Vec3 foot = pos(at("World/Aircraft/Steps/StepsFoot"));
    EXPECT_LT(glm::distance(door, foot), 2.0f) << "the bus's door opens beside the aircraft's steps";
    Vec3 start = pos(aircraft), end = pos(at("World/Departure/FlightFinalPos"));
    ObjectId steps = at("World/Aircraft/Steps");
    Vec3 stepsAt = pos(steps);
    ASSERT_EQ(run("press DropButton"), "ok");

    // At the press the first steps out of the door; the second follows it out.
    ASSERT_TRUE(shown(0));
    EXPECT_LT(glm::distance(pos(boarder[0]), door), 0.05f);
    EXPECT_FALSE(shown(1));
    int turnedAt = -1, movedAt = -1, halfwayAt = -1, completeAt = -1, lastIn = -1;
    for (int f = 1; f <= kCompleteFrame + 5 && completeAt < 0; ++f) {
        Vec3 was[2] = {pos(boarder[0]), pos(boarder[1])};
        bool before[2] = {shown(0), shown(1)};
        frames(1);
        if (scene() != "MainGameScene") {
            completeAt = f;
            break;
        }
        for (int k = 0; k < 2; ++k)
            if (before[k] && shown(k)) {
                float pace = glm::distance(was[k], pos(boarder[k])) * 60;
                // A frame's step across a corner of the way (the steps' foot) measures short.
                EXPECT_GT(pace, kPace * 0.7f) << "passenger " << k + 1 << " at frame " << f;
                EXPECT_LT(pace, kPace * 1.05f) << "passenger " << k + 1 << " at frame " << f;
            }
        if (f == kTurnFrame - 1) {
            EXPECT_GT(pos(boarder[0]).y, foot.y + 0.2f) << "the first is up the steps before the turn";
            ASSERT_TRUE(shown(1));
            EXPECT_GT(glm::distance(pos(boarder[1]), door), 1.0f) << "and the second well on its way";
        }
        if (lastIn < 0 && !shown(0) && !shown(1)) lastIn = f;
        if (turnedAt < 0 && turned()) turnedAt = f;
        if (turned()) {
            EXPECT_FALSE(shown(0) || shown(1)) << "someone left outside as the aircraft turns";
        }
        if (movedAt < 0 && pos(aircraft) != start) movedAt = f;
        EXPECT_LT(glm::distance(pos(steps), stepsAt), 1e-3f) << "the steps stay on the apron, frame " << f;
        if (halfwayAt < 0 && glm::distance(pos(aircraft), (start + end) * 0.5f) < 1e-2f) halfwayAt = f;
    }
    EXPECT_EQ(lastIn, kTurnFrame) << "both go aboard as the aircraft turns";
    EXPECT_EQ(turnedAt, kTurnFrame);
    EXPECT_EQ(movedAt, kTurnFrame + 1);
    EXPECT_EQ(halfwayAt, kCompleteFrame - 1) << "halfway when the level completes";
    EXPECT_EQ(completeAt, kCompleteFrame);
    EXPECT_EQ(scene(), "LevelComplete");
}

INSTANTIATE_TEST_SUITE_P(Stands, DropOffWalkTest,
                         ::testing::Values(Stand{1, 1, {2.5f, 0, 40}, 0}, Stand{2, 2, {-40, 0, 2.5f}, -90},
                                           Stand{3, 4, {40, 0, -102.5f}, 90}),
                         [](const auto& param) { return "Level" + std::to_string(param.param.level); });

} // namespace
} // namespace sky::test
