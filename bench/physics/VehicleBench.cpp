// The driving bus's cost: a headless frame of one bus driving round among 50 kinematic traffic cars,
// with the chase camera on it; and the same bus and cars stepped through the engine's physics layer
// and vehicle system, and on bare Bullet with the same raycast vehicle, in the same run.
#include <benchmark/benchmark.h>

#include "StepTiming.h"
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visuals.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/VehicleSystem.h"
#include "engine/vehicle/VehicleTuning.h"
#include "scripts/gameplay/DriveCamera.h"
#include "scripts/gameplay/GameplayScripts.h"
#include "scripts/gameplay/LevelInPlay.h"

namespace sky {
namespace {

// Both scenes run this many frames, so a per-frame figure is the measured time divided by 600.
constexpr int kSteps = 600; // ten seconds of game time per measurement
constexpr int kCars = 50;
// The bare world steps by this same value, and carAt and busInput turn step numbers into seconds
// with it, so both scenes simulate the same span.
constexpr float kDt = float(Engine::kFixedStep);
// Sizes are full extents, not halves. The ground is 2 high and centred at y = -1, so its top lies
// at y = 0, the height the cars and wheels are placed against.
const Vec3 kGround{800, 2, 800}, kCar{2, 1.5f, 4.5f}, kBusBody{2.5f, 2.6f, 10};
const Vec3 kBusBodyCentre{0, 1.75f, 0};
// The order must match the wheel names in EngineScene: front left, front right, rear left, rear
// right. Negative z is the front.
const std::array<Vec3, 4> kWheels = {Vec3(-1.2f, 0.55f, -3.2f), Vec3(1.2f, 0.55f, -3.2f),
                                     Vec3(-1.2f, 0.55f, 3.0f), Vec3(1.2f, 0.55f, 3.0f)};

// Cars up and down ten lanes beside the bus's circle.
Vec3 carAt(int i, int step) {
    float t = float(step) * kDt;
    // Ten is even, so all cars in one lane share the parity of i and drive the same way, which
    // keeps their 40 m gaps.
    float dir = i % 2 ? 1.0f : -1.0f;
    // i / 10 is an integer division that picks the row. Car 13 is in lane 3 (x = 52) and row 1 (z
    // = -60) and moves towards +z, so after one second it is at z = -50. At 10 m/s the fmod wraps
    // every four seconds and the car jumps back to its start. A y of 0.75 is half the car's
    // height, so it rests on the ground.
    return {40.0f + float(i % 10) * 4, 0.75f, -100.0f + float(i / 10) * 40 + dir * std::fmod(t * 10, 40.0f)};
}
// Round and round, easing the steering in and out.
DriveInput busInput(int step) {
    DriveInput in;
    in.throttle = 0.7f;
    // The steering stays between 0.2 and 0.8 and never changes sign, so the bus keeps turning one
    // way.
    in.steer = 0.5f + 0.3f * std::sin(float(step) * kDt * 0.5f);
    return in;
}

// Physics is built on the engine, and the vehicle system on both, so the declaration order of
// these members matters: each must exist before the next and outlive it.
struct EngineScene {
    Engine engine;
    PhysicsWorld physics{engine};
    VehicleSystem vehicles{engine, physics};
    DriveInput input;
    std::vector<ObjectId> cars;
    int step = 0;

    // Leaves the object uncommitted, so that the caller can attach colliders, tuning or children
    // first and then commit it. Without withBody, kind and mass are ignored.
    ObjectId make(const char* name, Vec3 at, BodyKind kind, float mass, bool withBody, ObjectId parent = {}) {
        World& w = engine.world();
        ObjectId id = w.create(name, parent);
        w.setLocalPosition(id, at);
        if (withBody) {
            auto rb = std::make_unique<Rigidbody>();
            rb->kind = kind;
            rb->mass = mass;
            w.attach(id, std::move(rb));
        }
        return id;
    }
    void collider(ObjectId id, Vec3 size, Vec3 centre = Vec3(0)) {
        auto c = std::make_unique<Collider>();
        c->size = size;
        c->center = centre;
        engine.world().attach(id, std::move(c));
    }
    explicit EngineScene(bool withCamera) {
        engine.log().setEcho(false);
        engine.provide<DriveInput>(&input);
        registerGameplayScripts(engine.scripts());
        World& w = engine.world();
        ObjectId ground = make("Ground", {0, -1, 0}, BodyKind::Static, 0, false);
        collider(ground, kGround);
        w.commit(ground);
        ObjectId bus = make("Bus1", {0, 0.02f, 0}, BodyKind::Dynamic, 10000, true);
        collider(bus, kBusBody, kBusBodyCentre);
        w.attach(bus, std::make_unique<VehicleTuning>());
        const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        // The wheels are made under the bus before its commit and get no commit of their own.
        for (size_t i = 0; i < 4; ++i)
            make(names[i], kWheels[i], BodyKind::Static, 0, false, bus);
        w.commit(bus);
        LevelInPlay::of(engine.slots()).bus = bus; // as the level controller brings it on
        for (int i = 0; i < kCars; ++i) {
            ObjectId car = make("Car", carAt(i, 0), BodyKind::Kinematic, 0, true);
            collider(car, kCar);
            w.commit(car);
            cars.push_back(car);
        }
        if (withCamera) {
            ObjectId cam = make("DriveCam", {0, 5, 12}, BodyKind::Static, 0, false);
            w.attach(cam, std::make_unique<Camera>());
            w.commit(cam);
            engine.add<DriveCamera>(cam);
        }
    }
    // A figure for a bus standing still would mean nothing.
    bool drove() {
        // The bus starts at the origin, so its distance from there after the last frame shows that
        // it moved. This is the straight-line distance, not the length of its path.
        ObjectId bus = engine.world().find("Bus1");
        return vehicles.count() == 1 && glm::length(engine.world().worldPosition(bus)) > 10;
    }
    void frame() {
        // The constructor placed the cars for step 0, so the first frame asks for step 1. Input
        // and cars are set before the engine runs, so the frame works on this step's values.
        ++step;
        input = busInput(step);
        for (int i = 0; i < kCars; ++i)
            engine.world().setWorldPosition(cars[size_t(i)], carAt(i, step));
        engine.frame(Engine::kFixedStep);
    }
};
// timeFrames and secondsFor build a scene without arguments, so the camera choice is fixed by type
// here and in EngineStep.
struct EngineFrame : EngineScene {
    EngineFrame() : EngineScene(true) {}
};
struct EngineStep : EngineScene {
    EngineStep() : EngineScene(false) {}
};

// The same ground, bus and cars on Bullet alone. Bullet does not own what it is given, so the
// vectors do: bodies are declared after their motion states and shapes, and are therefore
// destroyed before them.
struct BareScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> cars;
    btCompoundShape busShape;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<BusVehicle> bus;
    btTransform busPose;
    std::array<std::pair<Vec3, Quat>, 4> wheelPoses; // what a game reads back to draw the wheels
    int step = 0;

    // A mass of 0 keeps zero inertia, which Bullet treats as a body that forces cannot move. The
    // returned pointer stays valid as the vectors grow, because each body has its own heap
    // allocation.
    btRigidBody* add(btCollisionShape* shape, Vec3 at, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(
            btTransform(btQuaternion::getIdentity(), {at.x, at.y, at.z})));
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), shape, inertia)));
        btRigidBody* b = bodies.back().get();
        world.addRigidBody(b);
        return b;
    }
    btCollisionShape* box(Vec3 size) {
        // btBoxShape takes half extents: a car of 2 x 1.5 x 4.5 becomes 1 x 0.75 x 2.25.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        return shapes.back().get();
    }
    BareScene() {
        world.setGravity({0, -9.81f, 0});
        add(box(kGround), {0, -1, 0}, 0);
        // A Bullet body's origin is its centre of mass. The compound shape lifts the box 1.75
        // above it, which keeps the mass low, at the bus's origin.
        busShape.addChildShape(btTransform(btQuaternion::getIdentity(), {0, kBusBodyCentre.y, 0}),
                               box(kBusBody));
        chassis = add(&busShape, {0, 0.02f, 0}, 10000);
        bus = std::make_unique<BusVehicle>(world, *chassis, VehicleTuning{}, kWheels);
        for (int i = 0; i < kCars; ++i) {
            btRigidBody* c = add(box(kCar), carAt(i, 0), 0);
            // add() has already entered the car as a static body. It is taken out and put back so
            // that the world registers it with its kinematic flag set.
            world.removeRigidBody(c);
            c->setCollisionFlags(c->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet skips the motion state of a sleeping kinematic body, so a car that fell
            // asleep would stop following carAt.
            c->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(c);
            cars.push_back(c);
        }
    }
    // The vehicle goes first, since it was built on the world and the chassis. The bodies then
    // leave the world, because they are destroyed before it and its own destructor walks the
    // objects still in it.
    ~BareScene() {
        bus.reset();
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    bool drove() const { return chassis->getWorldTransform().getOrigin().length() > 10; }
    void frame() {
        ++step;
        for (int i = 0; i < kCars; ++i) {
            Vec3 p = carAt(i, step);
            // A kinematic body is moved through its motion state, which Bullet reads at the start
            // of the step, deriving the car's velocity from the change.
            cars[size_t(i)]->getMotionState()->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        }
        bus->control(busInput(step), kDt, false);
        // With zero substeps allowed, Bullet takes exactly one step of the given length and does
        // no accumulating, so rounding can't make a frame run no step or two.
        world.stepSimulation(kDt, 0, kDt);
        busPose = chassis->getWorldTransform();
        for (int i = 0; i < 4; ++i)
            wheelPoses[size_t(i)] = {bus->wheelPosition(i), bus->wheelRotation(i)};
    }
};

// One fixed step a frame.
template <class Scene> void Run(benchmark::State& state) {
    // The drove() check runs after the frames with the clock paused, so it adds nothing to the
    // figure.
    timeFrames<Scene>(
        state, kSteps, "per_frame", [](Scene& s) { return s.drove(); }, "the bus did not drive");
}
void HeadlessFrameBusAndTraffic(benchmark::State& state) {
    Run<EngineFrame>(state);
}
void EngineBusStep(benchmark::State& state) {
    Run<EngineStep>(state);
}
void BareBulletBusStep(benchmark::State& state) {
    Run<BareScene>(state);
}
// The time column covers a whole run of 600 frames, while per_frame covers one: 30 ms would show
// as 50 microseconds.
BENCHMARK(HeadlessFrameBusAndTraffic)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineBusStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BareBulletBusStep)->Unit(benchmark::kMillisecond);

// Both, taking turns, the best of five each: what the physics layer and the vehicle system cost over
// Bullet with the same vehicle.
void EngineOverBare(benchmark::State& state) {
    // The engine scene without the camera is the one compared, since the bare scene has no camera
    // either.
    ratioTakingTurns<EngineStep, BareScene>(state, kSteps);
}
// One iteration already runs five rounds of both scenes, 6000 frames in all, and a further one
// would only overwrite the ratio.
BENCHMARK(EngineOverBare)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sky
