/*
 * Puts pretend fingers on the on-screen driving controls and checks the steering, throttle and
 * brake that result. A test picks a mode, which decides what is active, then presses by pointer
 * number and runs frames with step, where held fingers reach the shared DriveInput. When something
 * is switched on or off, the layout has to be computed again before positions are read or fingers
 * go down.
 */
#include "UiFixture.h"

namespace sky::test {
namespace {

struct DriveFixture : UiFixture {
    DriveControls controls;
    DriveInput input;
    ObjectId wheel, left, right, gas, brake;
    void SetUp() override {
        UiFixture::SetUp();
        auto make = [&](const char* n, Vec2 anchor, Vec2 pos, DriveControlKind k) {
            ObjectId id = element(n, {}, anchor, {300, 300}, pos);
            engine.add<UiImage>(id);
            engine.add<UiDriveControl>(id).kind = k;
            return id;
        };
        // Wheel and Left take the same 300 by 300 place in the bottom-left corner, so each test
        // calls mode before pressing there.
        wheel = make("Wheel", {0, 0}, {60, 60}, DriveControlKind::Wheel);
        left = make("Left", {0, 0}, {60, 60}, DriveControlKind::Left);
        right = make("Right", {0, 0}, {400, 60}, DriveControlKind::Right);
        gas = make("Gas", {1, 0}, {-60, 60}, DriveControlKind::Gas);
        brake = make("Brake", {1, 0}, {-400, 60}, DriveControlKind::Brake);
        commit({1920, 1080});
    }
    void mode(ControlMode m) {
        controls.applyMode(w, m);
        layout.compute(w, {1920, 1080});
    }
    // Needs an object that is active in the latest layout; find has no entry for an inactive one.
    Vec2 center(ObjectId id) { return layout.find(id)->rect.center(); }
    void step(float seconds) {
        // Rounds to whole frames: 0.1 s runs six, and 0.02 s, which is 1.2 frames, runs one.
        for (int i = 0; i < int(seconds * 60 + 0.5f); ++i)
            controls.update(w, layout, 1.0f / 60, input);
    }
};

TEST_F(DriveFixture, ModeShowsTheWheelOrTheArrows) {
    mode(ControlMode::SteeringWheel);
    EXPECT_TRUE(w.activeInHierarchy(wheel));
    EXPECT_FALSE(w.activeInHierarchy(left));
    EXPECT_FALSE(w.activeInHierarchy(right));
    mode(ControlMode::Arrows);
    EXPECT_FALSE(w.activeInHierarchy(wheel));
    EXPECT_TRUE(w.activeInHierarchy(left));
    EXPECT_TRUE(w.activeInHierarchy(gas)) << "pedals show in both modes";
}

TEST_F(DriveFixture, WheelAngleSetsSteeringAndSpringsBack) {
    mode(ControlMode::SteeringWheel);
    Vec2 c = center(wheel);
    ASSERT_TRUE(controls.down(w, layout, 1, c + Vec2(0, -120))); // top of the wheel
    controls.move(1, c + Vec2(120, 0));                          // dragged a quarter turn clockwise
    step(0.1f);
    EXPECT_NEAR(controls.wheelDegrees(), 90, 0.5);
    EXPECT_NEAR(input.steer, 90.0f / DriveControls::kWheelMaxDegrees, 0.01) << "a right turn";
    // Each move is a quarter turn, so its direction is clear; going straight from right to left
    // would be half a turn, which fits either way round.
    controls.move(1, c + Vec2(0, 120));
    controls.move(1, c + Vec2(-120, 0)); // keeps turning, across the seam, past the lock
    step(0.1f);
    EXPECT_EQ(input.steer, 1.0f);
    controls.up(1);
    step(0.3f);
    EXPECT_EQ(input.steer, 0.0f) << "springs back when let go";
    EXPECT_EQ(controls.wheelDegrees(), 0.0f);
}

TEST_F(DriveFixture, ArrowsRampAndSeveralFingersWorkAtOnce) {
    mode(ControlMode::Arrows);
    ASSERT_TRUE(controls.down(w, layout, 1, center(right)));
    ASSERT_TRUE(controls.down(w, layout, 2, center(gas)));
    step(0.2f);
    EXPECT_NEAR(input.steer, 0.5f, 0.02) << "ramps up, not full lock at once";
    EXPECT_EQ(input.throttle, 1.0f);
    // Half after 0.2 s means full lock at about 0.4 s; the exact 1 after 0.7 s shows that the ramp
    // stops there.
    step(0.5f);
    EXPECT_EQ(input.steer, 1.0f);
    ASSERT_TRUE(controls.down(w, layout, 3, center(brake)));
    step(0.02f);
    EXPECT_EQ(input.brake, 1.0f);
    controls.up(1);
    controls.up(2);
    step(0.5f);
    EXPECT_EQ(input.steer, 0.0f);
    EXPECT_EQ(input.throttle, 0.0f);
    EXPECT_EQ(input.brake, 1.0f);
    EXPECT_FALSE(controls.down(w, layout, 4, {960, 540})) << "a tap elsewhere is not for the controls";
}

TEST_F(DriveFixture, AFingerOnAControlThatGoesAwayLetsGo) {
    mode(ControlMode::Arrows);
    ASSERT_TRUE(controls.down(w, layout, 1, center(gas)));
    step(0.1f);
    EXPECT_EQ(input.throttle, 1.0f);
    // Finger 1 is never lifted; one frame after the new layout has to be enough to release the
    // gas.
    w.setActive(gas, false);
    layout.compute(w, {1920, 1080});
    step(0.02f);
    EXPECT_EQ(input.throttle, 0.0f);
}

} // namespace
} // namespace sky::test
