#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/vehicle/BusVehicle.h"

namespace sky::test {
namespace {

// A bare Bullet world with ground (optionally a slope) and one bus chassis shaped like the game's bus:
// a 2.5 x 2.6 x 10 m body whose underside is 0.45 m up, the body's origin on the ground below it.
struct BusOnGround : ::testing::Test {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(400, 1, 400)};
    std::unique_ptr<btRigidBody> ground;
    btBoxShape bodyShape{btVector3(1.25f, 1.3f, 5.0f)};
    btCompoundShape chassisShape;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> chassis;
    std::unique_ptr<BusVehicle> bus;
    VehicleTuning tuning;
    double time = 0;

    void SetUp() override { world.setGravity(btVector3(0, -9.81f, 0)); }
    void TearDown() override {
        bus.reset();
        if (chassis) world.removeRigidBody(chassis.get());
        if (ground) world.removeRigidBody(ground.get());
    }
    // Level ground, or ground tilted by `gradeDegrees` about x (uphill toward -Z).
    void build(float gradeDegrees = 0, float mass = 10000) {
        btTransform g;
        g.setIdentity();
        g.setRotation(btQuaternion(btVector3(1, 0, 0), glm::radians(gradeDegrees)));
        g.setOrigin(g.getBasis() * btVector3(0, -1, 0));
        ground = std::make_unique<btRigidBody>(0, nullptr, &groundShape);
        ground->setWorldTransform(g);
        ground->setFriction(1);
        world.addRigidBody(ground.get());
        btTransform child;
        child.setIdentity();
        child.setOrigin(btVector3(0, 1.75f, 0));
        chassisShape.addChildShape(child, &bodyShape);
        btVector3 inertia;
        chassisShape.calculateLocalInertia(mass, inertia);
        btTransform start = g;
        start.setOrigin(g.getBasis() * btVector3(0, 0.02f, 0));
        motion = std::make_unique<btDefaultMotionState>(start);
        chassis = std::make_unique<btRigidBody>(mass, motion.get(), &chassisShape, inertia);
        world.addRigidBody(chassis.get());
        bus = std::make_unique<BusVehicle>(
            world, *chassis, tuning,
            std::array<Vec3, 4>{Vec3(-1.2f, 0.55f, -3.2f), Vec3(1.2f, 0.55f, -3.2f), Vec3(-1.2f, 0.55f, 3.0f),
                                Vec3(1.2f, 0.55f, 3.0f)});
    }
    void drive(double seconds, DriveInput in, bool frozen = false) {
        for (int i = 0; i < int(std::lround(seconds * 60)); ++i) {
            bus->control(in, 1.0f / 60, frozen);
            world.stepSimulation(1.0f / 60, 0);
            time += 1.0 / 60;
        }
    }
    // Seconds until the speed passes `kmh` (at most `limit`), or -1.
    double until(DriveInput in, float kmh, double limit) {
        for (double t = 0; t < limit; t += 1.0 / 60) {
            if (std::abs(bus->forwardSpeedKmh()) >= kmh) return t;
            drive(1.0 / 60, in);
        }
        return -1;
    }
    Vec3 position() const {
        const btVector3& p = chassis->getWorldTransform().getOrigin();
        return Vec3(float(p.x()), float(p.y()), float(p.z()));
    }
    float upright() const { return float(chassis->getWorldTransform().getBasis().getColumn(1).y()); }
    static DriveInput pedals(float throttle, float brake, float steer = 0) {
        DriveInput in;
        in.throttle = throttle;
        in.brake = brake;
        in.steer = steer;
        return in;
    }
};

TEST_F(BusOnGround, HeavyButWillingOffTheLineAndFirmOnTheBrake) {
    build();
    drive(1, {}); // settle on the springs
    double toSixty = until(pedals(1, 0), 60, 20);
    EXPECT_GT(toSixty, 3.0) << "a bus is heavy";
    EXPECT_LT(toSixty, 9.0) << "but it gets going";
    drive(10, pedals(1, 0));
    EXPECT_LT(bus->forwardSpeedKmh(), tuning.topSpeedKmh + 1);
    EXPECT_LT(position().z, -100) << "forward is -Z";
    Vec3 from = position();
    drive(1.0 / 60, pedals(0, 1));
    EXPECT_TRUE(bus->braking()) << "the brake lights come on";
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
    EXPECT_NEAR(fl.x, -1.2f, 1e-3);
    EXPECT_NEAR(fl.y, 0.55f, 0.05);
    EXPECT_NEAR(fl.z, -3.2f, 1e-3);
    drive(1, pedals(0, 0, 1));
    Vec3 rolling = bus->wheelRotation(BusVehicle::FrontLeft) * Vec3(0, 0, -1);
    EXPECT_GT(rolling.x, 0.3f) << "a front wheel points right when steering right";
    Vec3 rear = bus->wheelRotation(BusVehicle::RearLeft) * Vec3(1, 0, 0);
    EXPECT_NEAR(rear.x, 1, 1e-3) << "the rear wheels do not steer";
}

} // namespace
} // namespace sky::test
