/*
 * Drives the bus over a bare Bullet world and holds its speed, path, tilt and steering to bounds.
 * Each test calls build first, because that creates the ground, the chassis and the bus, and then
 * drives without pedals so that the springs settle before anything is measured. Time passes only
 * in steps of 1/60 s, so loops that count steps are counting time.
 */
#include "BusOnGround.h"

namespace sky::test {
namespace {

TEST_F(BusOnGround, HeavyButWillingOffTheLineAndFirmOnTheBrake) {
    build();
    drive(1, {}); // settle on the springs
    // A timeout comes back as -1, which fails the lower bound below, so a bus that never reaches
    // 60 is caught too.
    double toSixty = until(pedals(1, 0), 60, 20);
    EXPECT_GT(toSixty, 3.0) << "a bus is heavy";
    EXPECT_LT(toSixty, 9.0) << "but it gets going";
    drive(10, pedals(1, 0));
    EXPECT_LT(bus->forwardSpeedKmh(), tuning.topSpeedKmh + 1);
    EXPECT_LT(position().z, -100) << "forward is -Z";
    Vec3 from = position();
    drive(1.0 / 60, pedals(0, 1));
    EXPECT_TRUE(bus->braking()) << "the brake lights come on";
    // Ends at 0.5 km/h because a brake held at a standstill starts reversing; 600 steps cap it at
    // 10 s. From 70 km/h (19.4 m/s), 15 to 40 m means a mean deceleration of roughly 12.6 to 4.7
    // m/s².
    for (int steps = 0; bus->forwardSpeedKmh() > 0.5f && steps < 600; ++steps)
        drive(1.0 / 60, pedals(0, 1));
    float distance = glm::distance(from, position());
    EXPECT_LT(distance, 40) << "from about 70 km/h";
    EXPECT_GT(distance, 15) << "firm, not a wall";
    EXPECT_NEAR(position().x, from.x, 0.3) << "straight, no skid";
}

TEST_F(BusOnGround, TheBrakeHeldAtAStandstillBacksTheBusUp) {
    build();
    drive(1, {});
    float z0 = position().z;
    drive(4, pedals(0, 1));
    EXPECT_LT(bus->forwardSpeedKmh(), -5);
    // The speed is negative in reverse while the tuning value is positive, hence the sign; 1 km/h
    // is leeway.
    EXPECT_GT(bus->forwardSpeedKmh(), -tuning.reverseTopKmh - 1);
    EXPECT_GT(position().z, z0 + 3) << "backwards is +Z";
    // Throttle while backing up brakes first, then drives forward.
    drive(3, pedals(1, 0));
    EXPECT_GT(bus->forwardSpeedKmh(), 3);
}

TEST_F(BusOnGround, SteersRightWhenAskedAndLessAtSpeed) {
    build();
    drive(1, {});
    drive(1, pedals(0, 0, 1));
    float atRest = bus->steeringDegrees();
    EXPECT_NEAR(atRest, tuning.maxSteerDegrees, 0.5);
    until(pedals(1, 0, 0), 20, 10);
    // Taken after the run-up, so that only the steered stretch counts.
    float x0 = position().x;
    drive(2, pedals(0.3f, 0, 1));
    EXPECT_GT(position().x, x0 + 2) << "right of a bus heading -Z is +X";
    until(pedals(1, 0, 0), 65, 20);
    drive(0.5, pedals(1, 0, 1));
    EXPECT_LT(bus->steeringDegrees(), 0.6f * atRest);
}

TEST_F(BusOnGround, NeverTipsInAHardTurnAtFullSpeed) {
    build();
    drive(1, {});
    until(pedals(1, 0), tuning.topSpeedKmh - 3, 30);
    // upright() is the cosine of the tilt, so 0.9 allows about 26 degrees.
    float lowest = 1;
    for (int i = 0; i < 8 * 60; ++i) {
        // From full lock one way to the other twice a second: the worst a thumb can do.
        drive(1.0 / 60, pedals(1, 0, (i / 30) % 2 ? 1.0f : -1.0f));
        lowest = std::min(lowest, upright());
    }
    EXPECT_GT(lowest, 0.9f);
    drive(6, pedals(1, 0, 1)); // and a long full-lock circle
    EXPECT_GT(upright(), 0.9f);
}

TEST_F(BusOnGround, StandsStillWithoutCreepingOnASlope) {
    build(6); // a steep street, about one in ten
    drive(2, {});
    Vec3 settled = position();
    drive(10, {});
    EXPECT_LT(glm::distance(settled, position()), 0.05f) << "held where it stands";
    // The largest move within one step. Shaking to and fro could cancel out in the drift check
    // above; 2 mm a step is 0.12 m/s.
    float shake = 0;
    for (int i = 0; i < 60; ++i) {
        Vec3 before = position();
        drive(1.0 / 60, {});
        shake = std::max(shake, glm::distance(before, position()));
    }
    EXPECT_LT(shake, 0.002f) << "and no shaking";
}

TEST_F(BusOnGround, AFrozenBusTakesNoInput) {
    build();
    drive(1, {});
    Vec3 at = position();
    for (DriveInput in : {pedals(1, 0, 1), pedals(0, 1, -1), pedals(-1, 0, 0)})
        drive(1, in, true);
    EXPECT_LT(glm::distance(at, position()), 0.01f);
    drive(3, pedals(1, 0), false);
    EXPECT_GT(bus->forwardSpeedKmh(), 10) << "unfrozen, it drives on from rest";
}

TEST_F(BusOnGround, WheelsStandWhereTheSceneSaysAndSteerVisibly) {
    build();
    drive(2, {});
    EXPECT_NEAR(position().y, 0, 0.05) << "the springs carry the bus at its design height";
    Vec3 fl = bus->wheelPosition(BusVehicle::FrontLeft);
    // Sideways and lengthwise the wheel must match its mounting point to a millimetre; the height
    // gets 5 cm because the springs move it.
    EXPECT_NEAR(fl.x, -1.2f, 1e-3);
    EXPECT_NEAR(fl.y, 0.55f, 0.05);
    EXPECT_NEAR(fl.z, -3.2f, 1e-3);
    drive(1, pedals(0, 0, 1));
    Vec3 rolling = bus->wheelRotation(BusVehicle::FrontLeft) * Vec3(0, 0, -1);
    EXPECT_GT(rolling.x, 0.3f) << "a front wheel points right when steering right";
    // Checked along the axle, which rolling leaves unchanged, so only steering could turn it.
    Vec3 rear = bus->wheelRotation(BusVehicle::RearLeft) * Vec3(1, 0, 0);
    EXPECT_NEAR(rear.x, 1, 1e-3) << "the rear wheels do not steer";
}

} // namespace
} // namespace sky::test
