/*
 * Runs a physically simulated bus through short drives and checks how it moves, looks and sounds.
 * The tests put down ground, and nearly all of them then spawn a bus and step the scene without
 * pedals before taking a reading or pressing anything, so that settling onto the wheels is not
 * mistaken for driving. From there they hold pedals for a number of seconds and compare position,
 * speed, wheel turns, lights or the vehicle count with what was there before. The bus, the physics
 * and the vehicle system are shared through the scene fixture, so the order of drive calls within
 * a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ObjectPath.h"
#include "tests/vehicle/BusScene.h"

namespace sky::test {
namespace {

using VehicleSystemTest = BusScene;

TEST_F(VehicleSystemTest, DrivesForwardWithThrottleAndSteersRight) {
    ground();
    makeBus();
    drive(1, {});
    ASSERT_NE(vehicles->vehicle(bus), nullptr);
    Vec3 start = position();
    drive(4, pedals(1, 0));
    EXPECT_LT(position().z, start.z - 10) << "forward is -Z";
    EXPECT_NEAR(position().x, start.x, 0.2f);
    EXPECT_GT(speedKmh(), 20);
    drive(3, pedals(0.4f, 0, 1));
    EXPECT_GT(position().x, start.x + 3) << "right of a bus heading -Z is +X";
    EXPECT_GT(forward().x, 0.3f) << "the bus turned with its wheels";
}

TEST_F(VehicleSystemTest, AFrozenBusStandsExactlyStillAndDrivesOnWhenUnfrozen) {
    ground();
    makeBus();
    drive(2, {});
    physics->setKinematic(bus, true);
    Vec3 at = position();
    Quat turn = world().worldRotation(bus);
    drive(11, pedals(1, 0, 1));
    // Compared without a tolerance: even a tiny drift under full throttle and steering counts as a
    // failure.
    EXPECT_EQ(position(), at);
    EXPECT_EQ(world().worldRotation(bus), turn);
    EXPECT_EQ(vehicles->engineSound().throttle01, 0) << "no throttle reaches a frozen bus";
    physics->setKinematic(bus, false);
    drive(1, {}); // an unfrozen bus left alone a while must not fall asleep under the controls
    EXPECT_LT(glm::distance(position(), at), 0.05f) << "unfrozen, it goes on from rest";
    drive(3, pedals(1, 0));
    EXPECT_GT(speedKmh(), 10);
}

TEST_F(VehicleSystemTest, NeverTipsInAHardTurnAtFullSpeed) {
    ground();
    makeBus();
    drive(1, {});
    drive(12, pedals(1, 0));
    ASSERT_GT(speedKmh(), 65);
    float lowest = 1;
    // 32 steps of a quarter second make 8 s: i = 0 and 1 steer right, 2 and 3 left, then the
    // pattern repeats.
    for (int i = 0; i < 8 * 4; ++i) {
        drive(0.25, pedals(1, 0, i % 4 < 2 ? 1.0f : -1.0f)); // lock to lock twice a second
        lowest = std::min(lowest, upright());
    }
    // A long steady turn follows the swerving; its end is sampled once more in the check below.
    drive(5, pedals(1, 0, 1));
    EXPECT_GT(std::min(lowest, upright()), 0.9f);
}

TEST_F(VehicleSystemTest, StandsOnASlopeWithoutCreeping) {
    Quat tilt = glm::angleAxis(glm::radians(6.0f), Vec3(1, 0, 0));
    ground(6);
    // The 2 cm of clearance is turned with the slope, so the bus starts square to the ground; the
    // angle must match the one given to ground().
    makeBus(tilt * Vec3(0, 0.02f, 0), tilt);
    drive(2, {});
    // Taken after two seconds, so the first settling does not count as creeping.
    Vec3 settled = position();
    drive(10, {});
    EXPECT_LT(glm::distance(settled, position()), 0.05f);
}

// At 15 frames a second each frame takes four physics steps; at full speed that is 1.3 m a frame. The
// bus's body holds with or without the swept test of fast bodies.
TEST_F(VehicleSystemTest, NeverPassesThroughAThinWallAtALowFrameRate) {
    ground();
    const float wallZ = -60;
    wall(Vec3(0, 2, wallZ), Vec3(20, 4, 0.3f));
    for (bool continuous : {true, false}) {
        makeBus(Vec3(0, 0.02f, 0), Quat(1, 0, 0, 0), continuous);
        drive(1, {});
        // Forward is -Z, so the smallest z is the farthest the bus ever got, even if it bounces
        // back later.
        float nearest = 0;
        for (int i = 0; i < 15 * 15; ++i) {
            drive(1.0 / 15, pedals(1, 0), 1.0 / 15);
            nearest = std::min(nearest, position().z);
        }
        // With its front at the wall the centre is near -60 + 5 = -55; the two bounds allow -55.5
        // to -54.
        EXPECT_GT(nearest, wallZ + 4.5f) << "the bus's front, 5 m ahead of its centre, stays behind the wall";
        EXPECT_LT(nearest, wallZ + 6) << "it did reach the wall";
        // Without this the first bus would still stand before the wall and stop the second one
        // short.
        world().destroy(bus);
    }
}

TEST_F(VehicleSystemTest, WheelsSpinAndSteerVisibly) {
    ground();
    makeBus();
    drive(1, {});
    ObjectId fl = child("WheelFL"), rl = child("WheelRL");
    // A wheel's own turn, without the scene's turn of its mesh.
    auto own = [&](ObjectId w) { return world().at(w).localRotation() * glm::inverse(kWheelOnSide); };
    EXPECT_NEAR(world().at(fl).localPosition().z, -3.2f, 1e-3f);
    // q and -q are the same rotation, hence the abs. The dot is the cosine of half the angle
    // between them, so 0.999 allows about 5 degrees.
    EXPECT_GT(glm::abs(glm::dot(own(fl), Quat(1, 0, 0, 0))), 0.999f) << "at rest as the scene made it";
    drive(2, pedals(1, 0));
    Quat before = own(rl);
    drive(0.1, pedals(1, 0));
    EXPECT_LT(glm::abs(glm::dot(own(rl), before)), 0.999f) << "a rolling wheel spins";
    drive(1, pedals(0.2f, 0, 1));
    // Which way a wheel rolls: square to its axle, whatever its spin.
    auto rolls = [&](ObjectId w) { return glm::cross(Vec3(0, 1, 0), own(w) * Vec3(1, 0, 0)); };
    EXPECT_GT(rolls(fl).x, 0.25f) << "a front wheel points right when steering right";
    EXPECT_NEAR((own(rl) * Vec3(1, 0, 0)).x, 1, 1e-3f) << "the rear wheels do not steer";
}

TEST_F(VehicleSystemTest, BrakeLightsLightWhileBrakingAndBackingUp) {
    ground();
    makeBus();
    auto glow = [&] {
        return componentOf<MeshRenderer>(world(), child("TailLightLeft"), "TailLightLeft")
            .material.emissive.x;
    };
    drive(1, {});
    EXPECT_FLOAT_EQ(glow(), kLightRest);
    drive(3, pedals(1, 0));
    EXPECT_FLOAT_EQ(glow(), kLightRest);
    drive(0.5, pedals(0, 1));
    EXPECT_GT(glow(), kLightRest + 0.5f) << "braking";
    // The same pedal first stops the bus and then, still held, backs it up; the speed check below
    // makes sure it really is reversing before the lights are read.
    drive(5, pedals(0, 1));
    ASSERT_LT(speedKmh(), -3);
    EXPECT_GT(glow(), kLightRest + 0.5f) << "backing up";
    drive(3, pedals(1, 0));
    EXPECT_FLOAT_EQ(glow(), kLightRest);
}

TEST_F(VehicleSystemTest, EngineSoundFollowsTheActiveBus) {
    ground();
    EXPECT_FALSE(vehicles->engineSound().on);
    makeBus();
    drive(1, {});
    VehicleSystem::EngineSound idle = vehicles->engineSound();
    EXPECT_TRUE(idle.on);
    EXPECT_LT(idle.speed01, 0.02f);
    drive(4, pedals(1, 0));
    VehicleSystem::EngineSound going = vehicles->engineSound();
    EXPECT_GT(going.speed01, 0.3f);
    EXPECT_FLOAT_EQ(going.throttle01, 1);
    world().setActive(bus, false);
    drive(0.1, {});
    EXPECT_FALSE(vehicles->engineSound().on);
}

// The vehicle goes with its body and comes back with it; a destroyed bus leaves nothing behind.
TEST_F(VehicleSystemTest, FollowsTheBusOnAndOffAndAway) {
    ground();
    makeBus();
    drive(1, {});
    EXPECT_EQ(vehicles->count(), 1u);
    drive(2, pedals(1, 0));
    world().setActive(bus, false);
    drive(0.1, pedals(1, 0));
    EXPECT_EQ(vehicles->count(), 0u);
    EXPECT_NEAR(world().at(child("WheelFL")).localPosition().y, 0.55f, 1e-4f)
        << "wheels as the scene made them";
    // Moved back to the start while switched off, so the next drive begins from a known place.
    world().teleport(bus, Vec3(0, 0.02f, 0), Quat(1, 0, 0, 0));
    world().setActive(bus, true);
    drive(1, {});
    ASSERT_EQ(vehicles->count(), 1u);
    drive(3, pedals(1, 0));
    EXPECT_GT(speedKmh(), 10) << "switched on again, it drives";
    // Switched off and on between two steps: the vehicle is made again on the body it has now.
    world().setActive(bus, false);
    world().setActive(bus, true);
    drive(1, pedals(1, 0));
    // Neither a leftover second vehicle nor a lost one is accepted after the quick switch.
    EXPECT_EQ(vehicles->count(), 1u);
    world().destroy(bus);
    drive(0.5, pedals(1, 0));
    EXPECT_EQ(vehicles->count(), 0u);
    EXPECT_EQ(physics->bodyCount(), 1u) << "only the ground";
}

TEST_F(VehicleSystemTest, ABusWithoutItsWheelsIsTold) {
    ground();
    makeBus();
    world().destroy(child("WheelRR"));
    // Destroying is deferred; the wheel has to be really gone before the bus is switched back on
    // and its wheels are looked up.
    world().flushDestroyed();
    world().setActive(bus, false);
    world().setActive(bus, true);
    drive(0.5, {});
    EXPECT_EQ(vehicles->count(), 0u);
    bool told = false;
    // Only part of the line is matched, and an earlier hit is kept while the remaining lines are
    // read.
    for (const std::string& l : engine.log().drain())
        told = told || l.find("has no child WheelRR") != std::string::npos;
    EXPECT_TRUE(told);
}

} // namespace
} // namespace sky::test
