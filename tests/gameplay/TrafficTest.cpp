#include "scripts/gameplay/Traffic.h"
#include "GameplayFixture.h"

namespace sky::test {
namespace {

// A car on a route along x, built in code: the start point just behind the car, the end point 10.05
// ahead, so that no frame's step (0.1 at 6 units a second) lands on a turning distance.
struct CarDrivingTest : GameplayFixture {
    ObjectId car, startPoint, endPoint;
    CarDriving* driving = nullptr;

    ObjectId point(const char* name, Vec3 at) {
        ObjectId id = world().create(name);
        world().setLocalPosition(id, at);
        world().commit(id);
        return id;
    }
    void build(Vec3 carAt, Vec3 end = Vec3(10.05f, 0, 0), float speed = 6, Vec3 start = Vec3(-0.05f, 0, 0)) {
        startPoint = point("Start", start);
        endPoint = point("End", end);
        car = world().create("Car");
        world().setLocalPosition(car, carAt);
        driving = &engine.add<CarDriving>(car);
        driving->mv_startPoint = startPoint;
        driving->mt_endPoint = endPoint;
        driving->mf_carSpeed = speed;
        driving->mb_moveBack = true; // the first frame clears it
        world().commit(car);
    }
    float x() { return pos(car).x; }
};

TEST_F(CarDrivingTest, ShuttlesBetweenTheEndsTurningAtOnce) {
    build(Vec3(0));
    frame();
    EXPECT_FALSE(driving->mb_moveBack);
    EXPECT_NEAR(driving->_startDist, 10.1f, 1e-5f);
    EXPECT_NEAR(x(), 0.1f, 1e-4f);
    EXPECT_TRUE(faces(car, pos(endPoint) - Vec3(0, 0, 0)));
    // At the start of frame 92 the car stands at 9.1, within 1.0 of the end: it turns and moves back.
    expectTimeline({{91, "turns back at the end", [&] { return driving->mb_moveBack; }}}, 91);
    EXPECT_NEAR(x(), 9.0f, 1e-4f) << "it moves in the turning frame";
    EXPECT_TRUE(faces(car, pos(startPoint)));
    // Back at -0.1, past the start point, the flag clears and the car stands for one frame.
    frames(91);
    EXPECT_TRUE(driving->mb_moveBack);
    EXPECT_NEAR(x(), -0.1f, 1e-4f);
    float before = x();
    frame();
    EXPECT_FALSE(driving->mb_moveBack);
    EXPECT_EQ(x(), before) << "one frame without motion";
    frame();
    EXPECT_NEAR(x(), 0.0f, 1e-4f);
    EXPECT_TRUE(faces(car, pos(endPoint)));
    for (int i = 0; i < 500; ++i) {
        frame();
        ASSERT_EQ(pos(car).y, 0.0f) << "stays level";
        ASSERT_GE(x(), -0.1f - 1e-4f);
        ASSERT_LE(x(), 9.1f + 1e-4f);
    }
}

TEST_F(CarDrivingTest, StartingBeyondTheStartItHeadsForTheEndFirst) {
    build(Vec3(-5, 0, 0));
    frame();
    EXPECT_NEAR(x(), -4.9f, 1e-4f);
    EXPECT_FALSE(driving->mb_moveBack);
}

// Faces the end point at its own height: a point a little above or below does not tilt it.
TEST_F(CarDrivingTest, StaysLevelAndNeverTurnsWhenTheEndIsOutOfReachInHeight) {
    build(Vec3(0), Vec3(10.05f, 2, 0));
    for (int i = 0; i < 300; ++i) {
        frame();
        ASSERT_FALSE(driving->mb_moveBack) << i;
        ASSERT_EQ(pos(car).y, 0.0f);
    }
    EXPECT_NEAR(std::abs(forwardOf(world().worldRotation(car)).x), 1.0f, 1e-5f);
}

TEST_F(CarDrivingTest, ALongStepOvershootsAndComesBackToTheEnd) {
    build(Vec3(0), Vec3(10.05f, 0, 0), 180); // 3 units a frame
    frames(4);
    EXPECT_NEAR(x(), 12, 1e-3f) << "passed the end without coming within 1.0";
    frame();
    EXPECT_NEAR(x(), 9, 1e-3f) << "turned back towards the end";
    EXPECT_FALSE(driving->mb_moveBack);
}

// Put elsewhere on the way (a script, a tween, the console), it heads for its end from there, and so
// does one whose end is moved.
TEST_F(CarDrivingTest, PutOffItsLineOrGivenAnotherEndItTurnsToItsEnd) {
    build(Vec3(0));
    frames(10);
    world().setLocalPosition(car, Vec3(2, 0, 3));
    frame();
    EXPECT_TRUE(faces(car, pos(endPoint)));
    EXPECT_NEAR(glm::distance(pos(car), pos(endPoint)), glm::distance(Vec3(2, 0, 3), pos(endPoint)) - 0.1f,
                1e-4f);
    world().setLocalPosition(endPoint, Vec3(10.05f, 0, -4));
    frame();
    EXPECT_TRUE(faces(car, pos(endPoint)));
}

TEST_F(CarDrivingTest, PausedItTurnsAtAnEndButDoesNotMove) {
    build(Vec3(9.5f, 0, 0));
    engine.clock().timeScale = 0;
    frames(3);
    EXPECT_TRUE(driving->mb_moveBack);
    EXPECT_EQ(x(), 9.5f);
    EXPECT_TRUE(faces(car, pos(startPoint)));
}

// The menu's bus has its script switched on by the attract animation: its first frame comes then.
TEST_F(CarDrivingTest, SwitchedOnLaterItStartsHeadingForTheEnd) {
    build(Vec3(9.5f, 0, 0));
    driving->setEnabled(false);
    frames(10);
    EXPECT_EQ(x(), 9.5f);
    driving->mb_moveBack = true;
    driving->setEnabled(true);
    frame();
    EXPECT_TRUE(driving->mb_moveBack) << "cleared first, then within 1.0 of the end it turns back";
    EXPECT_NEAR(x(), 9.4f, 1e-4f);
    build(Vec3(2, 0, 0));
    driving->setEnabled(false);
    frames(3);
    driving->mb_moveBack = true;
    driving->setEnabled(true);
    frame();
    EXPECT_FALSE(driving->mb_moveBack);
    EXPECT_NEAR(x(), 2.1f, 1e-4f) << "heads for the end, not back to the start";
}

TEST_F(CarDrivingTest, AMissingRouteIsOneLineAndTheCarStands) {
    build(Vec3(1, 0, 0));
    world().destroy(endPoint);
    frames(30);
    EXPECT_EQ(x(), 1.0f);
    EXPECT_EQ(logLines, std::vector<std::string>{"error: CarDriving on Car has no route to drive"});
}

TEST(WheelRotation, SpinsAboutItsOwnSidewaysAxisBy200DegreesASecond) {
    Engine engine;
    engine.log().setEcho(false);
    World& w = engine.world();
    ObjectId wheel = w.create("Wheel");
    Quat turned = quatFromYawPitchRoll(Vec3(90, 0, 0)); // its sideways axis is not the world's x
    w.setLocalRotation(wheel, turned);
    engine.add<WheelRotation>(wheel);
    w.commit(wheel);
    for (int i = 0; i < 60; ++i)
        engine.frame(1.0 / 60);
    Quat want = turned * glm::angleAxis(glm::radians(200.0f), Vec3(1, 0, 0));
    EXPECT_NEAR(std::abs(glm::dot(w.worldRotation(wheel), want)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(rightOf(w.worldRotation(wheel)), rightOf(turned)), 1.0f, 1e-5f) << "about its own x";

    engine.clock().timeScale = 0;
    Quat paused = w.worldRotation(wheel);
    for (int i = 0; i < 30; ++i)
        engine.frame(1.0 / 60);
    EXPECT_EQ(w.worldRotation(wheel), paused);
}

} // namespace
} // namespace sky::test
