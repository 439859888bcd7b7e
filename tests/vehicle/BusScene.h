/*
 * Sets up a bus in a live engine, so that tests can drive it frame by frame and query the physics
 * around it. A test places solids with the object helpers, calls makeBus, then drives; the id
 * makeBus stores is what the position, heading and speed readers look up. Each helper that
 * finishes an object attaches and fills its components first and commits it last. The controls
 * travel through one shared struct: drive overwrites it, the engine hands it out as a service, and
 * it keeps its last value afterwards.
 */
#pragma once
#include "TestBus.h"
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Visuals.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/DriveInput.h"
#include "engine/vehicle/VehicleSystem.h"
#include "engine/vehicle/VehicleTuning.h"

namespace sky::test {

// An engine with physics and the vehicle system, built in code the way the game's scene data builds a
// bus: a 10-tonne body whose collider sits above its origin (the origin on the ground under it), the
// four wheel children with their meshes turned on their sides, two tail lights.
struct BusScene : ::testing::Test {
    // Declaration order is construction order: physics is built from the engine, and vehicles from
    // both.
    Engine engine;
    std::unique_ptr<PhysicsWorld> physics = std::make_unique<PhysicsWorld>(engine);
    std::unique_ptr<VehicleSystem> vehicles = std::make_unique<VehicleSystem>(engine, *physics);
    DriveInput input;
    ObjectId bus;
    static inline const Quat kWheelOnSide = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
    static constexpr float kLightRest = 0.1f;

    BusScene() {
        engine.log().setEcho(false);
        engine.provide<DriveInput>(&input);
    }
    // Takes the systems down in reverse order. Left to the members, input would be destroyed
    // before them, as it is declared later.
    ~BusScene() override {
        vehicles.reset();
        physics.reset();
    }
    World& world() { return engine.world(); }

    ObjectId object(const std::string& name, Vec3 at, ObjectId parent = {}) {
        ObjectId id = world().create(name, parent);
        world().setLocalPosition(id, at);
        return id;
    }
    // Takes full edge lengths, not halves. The returned reference lets a caller set more, such as
    // the trigger flag, before committing.
    Collider& box(ObjectId id, Vec3 size, Vec3 center = Vec3(0)) {
        auto& c = static_cast<Collider&>(world().attach(id, std::make_unique<Collider>()));
        c.size = size;
        c.center = center;
        return c;
    }
    // A static slab whose top is level with y = 0, or tilted by `gradeDegrees` about x (uphill to -Z).
    ObjectId ground(float gradeDegrees = 0) {
        // Moving the centre 1 m along the slab's own down axis keeps its top through the world
        // origin at any grade: at 6 degrees the centre is about (0, -0.995, -0.105).
        Quat tilt = glm::angleAxis(glm::radians(gradeDegrees), Vec3(1, 0, 0));
        ObjectId g = object("Ground", tilt * Vec3(0, -1, 0));
        world().setLocalRotation(g, tilt);
        box(g, Vec3(800, 2, 800));
        world().commit(g);
        return g;
    }
    ObjectId wall(Vec3 at, Vec3 size) {
        ObjectId w = object("Wall", at);
        box(w, size);
        world().commit(w);
        return w;
    }
    ObjectId makeBus(Vec3 at = Vec3(0, 0.02f, 0), Quat turn = Quat(1, 0, 0, 0), bool continuous = true) {
        bus = object("Bus1", at);
        world().setLocalRotation(bus, turn);
        auto& rb = static_cast<Rigidbody&>(world().attach(bus, std::make_unique<Rigidbody>()));
        rb.mass = 10000;
        rb.friction = 0.6f;
        rb.continuous = continuous;
        box(bus, Vec3(2.5f, 2.6f, 10), Vec3(0, 1.75f, 0));
        world().attach(bus, std::make_unique<VehicleTuning>());
        const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        for (int i = 0; i < 4; ++i) {
            ObjectId w = object(names[i], kBusWheelCentres[size_t(i)], bus);
            world().setLocalRotation(w, kWheelOnSide);
            auto& m = static_cast<MeshRenderer&>(world().attach(w, std::make_unique<MeshRenderer>()));
            m.shape = Shape::Wheel;
        }
        for (const char* name : {"TailLightLeft", "TailLightRight"}) {
            // Character 9 is the first letter after "TailLight", so 'L' puts the light at x = -1
            // and 'R' at x = 1.
            ObjectId l = object(name, Vec3(name[9] == 'L' ? -1 : 1, 1.2f, 5), bus);
            auto& m = static_cast<MeshRenderer&>(world().attach(l, std::make_unique<MeshRenderer>()));
            m.material.emissive = Vec3(kLightRest);
        }
        world().commit(bus);
        return bus;
    }

    void drive(double seconds, DriveInput in, double frameSeconds = Engine::kFixedStep) {
        input = in;
        for (int i = 0, n = int(std::lround(seconds / frameSeconds)); i < n; ++i)
            engine.frame(frameSeconds);
    }
    ObjectId child(const char* name) { return world().childByName(bus, name); }
    Vec3 position() { return world().worldPosition(bus); }
    Vec3 forward() { return world().worldRotation(bus) * Vec3(0, 0, -1); }
    float upright() { return (world().worldRotation(bus) * Vec3(0, 1, 0)).y; }
    // NAN without a vehicle makes any less-than or greater-than check on the speed fail.
    float speedKmh() {
        const BusVehicle* v = vehicles->vehicle(bus);
        return v ? v->forwardSpeedKmh() : NAN;
    }
};

} // namespace sky::test
