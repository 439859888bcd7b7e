#pragma once
#include "TestBus.h"
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/vehicle/BusVehicle.h"

namespace sky::test {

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
        bus = std::make_unique<BusVehicle>(world, *chassis, tuning, kBusWheelCentres);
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
};

} // namespace sky::test
