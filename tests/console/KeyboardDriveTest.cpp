/*
 * Checks how KeyboardDrive turns held keys and a pad's stick into steering, throttle and brake,
 * and merges them into a DriveInput that may already hold values.
 */
#include <gtest/gtest.h>

#include "app/KeyboardDrive.h"

namespace sky {
namespace {

TEST(KeyboardDrive, KeysRampSteeringAndSlowerAtSpeed) {
    KeyboardDrive slow, fast;
    KeyboardDrive::Keys right;
    right.right = true;
    right.up = true;
    for (int i = 0; i < 6; ++i) {
        slow.update(right, 1.0f / 60, 0);
        fast.update(right, 1.0f / 60, 1);
    }
    EXPECT_NEAR(slow.keySteer(), 0.3f, 1e-4) << "a tenth of a second at three per second";
    EXPECT_LT(fast.keySteer(), slow.keySteer()) << "steering slows as speed rises";
    DriveInput in;
    slow.mergeInto(in);
    EXPECT_EQ(in.throttle, 1.0f);
    // A second is ten times as long as the ramp lasted, and the comparison is exact, so the way
    // back must stop at zero without swinging past.
    for (int i = 0; i < 60; ++i)
        slow.update({}, 1.0f / 60, 0);
    EXPECT_EQ(slow.keySteer(), 0.0f) << "let go, it comes back";
}

TEST(KeyboardDrive, StickHasADeadZoneAndStillReachesFullLock) {
    KeyboardDrive pad;
    struct Case {
        // The last case pins the scale: it fits a dead zone of 0.15, since (0.575 - 0.15) / 0.85 =
        // 0.5.
        float stick, steer;
    } cases[] = {{0.1f, 0}, {-0.14f, 0}, {1, 1}, {-1, -1}, {0.575f, 0.5f}};
    for (auto c : cases) {
        pad.setPad(c.stick, 0.3f, 0.7f);
        DriveInput in;
        pad.mergeInto(in);
        EXPECT_NEAR(in.steer, c.steer, 1e-4) << c.stick;
        EXPECT_NEAR(in.throttle, 0.3f, 1e-6);
        EXPECT_NEAR(in.brake, 0.7f, 1e-6);
    }
}

TEST(KeyboardDrive, DevicesMergeWithTheOnScreenControls) {
    KeyboardDrive k;
    k.setPad(1, 0, 0);
    DriveInput touch;
    touch.steer = 0.5f;
    touch.brake = 1;
    // The pad's brake of 0 must not undo the full brake already in touch.
    k.mergeInto(touch);
    EXPECT_EQ(touch.steer, 1.0f) << "clamped";
    EXPECT_EQ(touch.brake, 1.0f);
}

} // namespace
} // namespace sky
