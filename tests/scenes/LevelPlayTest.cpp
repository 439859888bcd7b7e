#include <sstream>

#include "SceneFixture.h"
#include "scripts/gameplay/ParkBtnAction.h"

namespace sky::test {
namespace {

// One level played through the console, as a player would: the bus placed where the driving takes it.
struct Level {
    int level, bus;
    Vec3 start;    // where the level's start point puts the bus
    Vec3 stop;     // a bus standing in the pick-up bay
    float stopYaw; // facing along the bay's lane
    Vec3 dropOff;  // a bus standing in the drop-off bay
};

Vec3 parse(const std::string& s) {
    std::istringstream in(s);
    Vec3 v(NAN);
    in >> v.x >> v.y >> v.z;
    return v;
}

std::string place(const std::string& bus, Vec3 p, float yaw) {
    std::ostringstream out;
    out << "place " << bus << " " << p.x << " " << p.y << " " << p.z << " " << yaw;
    return out.str();
}

struct LevelPlayTest : SceneFixture, ::testing::WithParamInterface<Level> {};

TEST_P(LevelPlayTest, PickUpBoardDropOffAndComplete) {
    const Level& l = GetParam();
    std::string bus = "Bus" + std::to_string(l.bus);
    play(l.level, l.bus);
    ASSERT_EQ(scene(), "MainGameScene");
    ASSERT_EQ(run("active " + bus), "yes");
    Vec3 at = parse(run("pos " + bus));
    EXPECT_LT(glm::distance(Vec3(at.x, 0, at.z), l.start), 0.3f) << "the bus appears at its start point";
    EXPECT_EQ(run("active ParkButton"), "no");
    if (l.level == 1) {
        frames(30); // the help page shows on level 1
        ASSERT_EQ(run("press HelpOKBtn"), "ok");
    }

    ASSERT_EQ(run(place(bus, l.stop, l.stopYaw)), "ok");
    frames(10);
    ASSERT_EQ(run("active ParkButton"), "yes") << "the stop sees the bus";
    ObjectId p1 = world().find("Passenger1");
    Vec3 waiting = world().worldPosition(p1);
    ParkBtnAction* action = get<ParkBtnAction>(world().find(bus));
    ASSERT_NE(action, nullptr);
    Vec3 closed = world().at(action->door).localPosition();
    ASSERT_EQ(run("press ParkButton"), "ok");
    EXPECT_EQ(run("active ParkCamera"), "yes");
    frames(90); // 1.5 s: the door is open and the passengers are on their way
    EXPECT_LT(world().at(action->door).localPosition().z, closed.z - 0.3f) << "the door slid open";
    EXPECT_EQ(run("active ParkButton"), "no");
    EXPECT_GT(glm::distance(world().worldPosition(p1), waiting), 0.3f) << "the first passenger walks in";
    Vec3 frozen = parse(run("pos " + bus));
    frames(540); // to 10.5 s after the press
    EXPECT_LT(glm::distance(parse(run("pos " + bus)), frozen), 0.01f) << "the bus stands still for boarding";
    frames(60); // 11.5 s: the bus is free again
    EXPECT_EQ(run("active Passenger1"), "no") << "both passengers are on board";
    EXPECT_EQ(run("active Passenger2"), "no");
    EXPECT_NEAR(world().at(action->door).localPosition().z, closed.z, 1e-4f) << "and the door shut";
    EXPECT_EQ(run("active ParkCamera"), "no");
    EXPECT_EQ(run("active Complete-Parking_drop"), "yes");

    ASSERT_EQ(run(place(bus, l.dropOff, kDropStandYaw)), "ok");
    frames(10);
    ASSERT_EQ(run("active DropButton"), "yes");
    ASSERT_EQ(run("press DropButton"), "ok");
    frames(80);
    EXPECT_EQ(run("active FlightCam"), "yes") << "the aircraft's departure is on screen";
    int more = framesUntilSceneChanges(400);
    EXPECT_GT(more, 0);
    EXPECT_EQ(scene(), "LevelComplete");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPlayTest,
                         ::testing::Values(Level{1, 1, {2.5f, 0, 78}, {2.5f, 0, 40}, 0, kDropStand},
                                           Level{2, 2, {-97.5f, 0, 78}, {-40, 0, 2.5f}, -90, kDropStand},
                                           Level{3, 4, {102.5f, 0, 78}, {40, 0, -102.5f}, 90, kDropStand}),
                         [](const auto& param) { return "Level" + std::to_string(param.param.level); });

} // namespace
} // namespace sky::test
