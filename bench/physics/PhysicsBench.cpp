// The physics layer's cost over Bullet itself: the same 200 boxes on a ground with 50 kinematic movers
// ploughing through them, stepped once through the engine (objects, placement writes, read-back,
// contact reports) and once on bare Bullet, in the same run.
#include <benchmark/benchmark.h>

#include "StepTiming.h"
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"

namespace sky {
namespace {

// Two scene types build the same layout, one through the engine and one on bare Bullet, and expose
// the same frame() so the timing helpers can drive either. Both take their positions from boxAt
// and moverAt, which depend only on index and step, so the two runs get identical input. A change
// to size, count or motion in one scene must be made in the other, or the ratio stops meaning
// anything. MovingColliders is a separate load with no bare counterpart.
constexpr int kSteps = 600; // ten seconds of game time per measurement
constexpr float kDt = float(Engine::kFixedStep);

// A grid of 20 by 10, two units apart: box 0 is at (-19, 0.5, -9) and box 199 at (19, 0.5, 9). A
// height of 0.5 rests a unit cube on the ground, whose top is at 0.
Vec3 boxAt(int i) {
    return {-19.0f + float(i % 20) * 2, 0.5f, -9.0f + float(i / 20) * 2};
}
// Five groups of ten, each mover swinging 8 units either way along x, with its index as phase so
// they don't move in step. The z values run from -9 to 9 in twos, the same rows as the boxes, so
// the movers meet them.
Vec3 moverAt(int i, int step) {
    float t = float(step) * kDt;
    return {-20.0f + float(i / 10) * 10 + 8 * std::sin(t * 0.8f + float(i)), 0.5f,
            -8.0f + float(i % 10) * 2 - 1};
}
const Vec3 kBox{1, 1, 1}, kMover{0.5f, 1, 1.5f}, kGround{200, 1, 200};

struct EngineScene {
    Engine engine;
    PhysicsWorld physics{engine};
    std::vector<ObjectId> movers;
    int step = 0;

    // Everything is attached before the commit. Without a body, as for the ground, kind goes
    // unused.
    ObjectId make(const char* name, Vec3 at, Vec3 size, BodyKind kind, bool withBody) {
        World& w = engine.world();
        ObjectId id = w.create(name);
        w.setLocalPosition(id, at);
        if (withBody) {
            auto rb = std::make_unique<Rigidbody>();
            rb->kind = kind;
            w.attach(id, std::move(rb));
        }
        auto c = std::make_unique<Collider>();
        c->size = size;
        w.attach(id, std::move(c));
        w.commit(id);
        return id;
    }
    EngineScene() {
        make("Ground", {0, -0.5f, 0}, kGround, BodyKind::Static, false);
        for (int i = 0; i < 200; ++i)
            make("Box", boxAt(i), kBox, BodyKind::Dynamic, true);
        for (int i = 0; i < 50; ++i)
            movers.push_back(make("Mover", moverAt(i, 0), kMover, BodyKind::Kinematic, true));
    }
    void frame() {
        // The constructor placed the movers at step 0, so the first frame must already ask for
        // step 1.
        ++step;
        for (int i = 0; i < 50; ++i)
            engine.world().setWorldPosition(movers[size_t(i)], moverAt(i, step));
        engine.frame(Engine::kFixedStep);
    }
};

struct BareScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> dynamic, movers;
    std::vector<btTransform> poses; // what a game reads back after each step
    int step = 0;

    // Sizes are full extents, while btBoxShape takes half extents. A mass of 0 makes a body that
    // forces don't move, so it needs no inertia. The returned pointer stays good as the vectors
    // grow, because they hold owning pointers.
    btRigidBody* make(Vec3 at, Vec3 size, float mass) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(
            btTransform(btQuaternion::getIdentity(), {at.x, at.y, at.z})));
        bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
            mass, motions.back().get(), shapes.back().get(), inertia)));
        btRigidBody* b = bodies.back().get();
        b->setFriction(0.5f);
        b->setDamping(0, 0.05f);
        world.addRigidBody(b);
        return b;
    }
    BareScene() {
        world.setGravity({0, -9.81f, 0});
        make({0, -0.5f, 0}, kGround, 0);
        for (int i = 0; i < 200; ++i)
            dynamic.push_back(make(boxAt(i), kBox, 1));
        for (int i = 0; i < 50; ++i) {
            btRigidBody* m = make(moverAt(i, 0), kMover, 0);
            // Bullet sorts a body by its flags when it is added, so the mover is taken out, marked
            // kinematic and added again. Deactivation is disabled because Bullet stops reading the
            // motion state of a sleeping kinematic body.
            world.removeRigidBody(m);
            m->setCollisionFlags(m->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            m->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(m);
            movers.push_back(m);
        }
        poses.resize(dynamic.size());
    }
    // The bodies vector is destroyed before world, being declared after it, so the bodies must
    // leave the world first or it would hold dangling pointers.
    ~BareScene() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    void frame() {
        ++step;
        for (int i = 0; i < 50; ++i) {
            Vec3 p = moverAt(i, step);
            // Going through the motion state lets Bullet work out the mover's velocity, which it
            // needs to push the boxes.
            movers[size_t(i)]->getMotionState()->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        }
        // With zero substeps Bullet takes exactly one step of the time given, without accumulating
        // or interpolating.
        world.stepSimulation(kDt, 0, kDt);
        for (size_t i = 0; i < dynamic.size(); ++i)
            if (dynamic[i]->isActive()) poses[i] = dynamic[i]->getWorldTransform();
    }
};

template <class Scene> void Step(benchmark::State& state) {
    timeFrames<Scene>(
        state, kSteps, "per_step", [](Scene&) { return true; }, "");
}
void EngineStep(benchmark::State& state) {
    Step<EngineScene>(state);
}
void BareBulletStep(benchmark::State& state) {
    Step<BareScene>(state);
}
BENCHMARK(EngineStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BareBulletStep)->Unit(benchmark::kMillisecond);

// Both, taking turns, the best of five each: the ratio the layer costs over Bullet.
void EngineOverBare(benchmark::State& state) {
    ratioTakingTurns<EngineScene, BareScene>(state, kSteps);
}
BENCHMARK(EngineOverBare)->Iterations(1)->Unit(benchmark::kMillisecond);

// Colliders without a rigid body under one object that moves every frame (the menu's bus as a tween
// drives it): each frame costs what bringing those colliders along costs, per collider.
struct MovingColliders {
    Engine engine;
    PhysicsWorld physics{engine};
    ObjectId carrier;
    int step = 0;

    // Positions repeat after 120 parts, so larger counts stack several colliders on the same spot.
    explicit MovingColliders(int count) {
        World& w = engine.world();
        carrier = w.create("Carrier");
        for (int i = 0; i < count; ++i) {
            ObjectId c = w.create("Part", carrier);
            // Parts of a bus, most of them touching others: along its length, at three heights.
            w.setLocalPosition(c, Vec3(float(i % 3) - 1, float(i % 5) * 0.6f, float(i % 24) * 0.5f - 6));
            auto col = std::make_unique<Collider>();
            col->size = Vec3(1);
            w.attach(c, std::move(col));
        }
        w.commit(carrier);
    }
    void frame() {
        ++step;
        // Only the carrier is written; the parts follow as its children.
        engine.world().setWorldPosition(carrier, Vec3(float(step) * 0.05f, 0, 0));
        engine.frame(Engine::kFixedStep);
    }
};
void MovingCollidersFrame(benchmark::State& state) {
    int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A new scene for each iteration starts every run of 60 frames from the same place, with
        // its building left out of the time.
        auto scene = std::make_unique<MovingColliders>(count);
        state.ResumeTiming();
        for (int i = 0; i < 60; ++i)
            scene->frame();
    }
    state.counters["per_frame"] =
        benchmark::Counter(60, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // A separate scene, outside the timed loop, is stepped once to report the body count.
    MovingColliders made(count);
    made.frame();
    state.counters["bodies"] = double(made.physics.bodyCount());
}
BENCHMARK(MovingCollidersFrame)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sky
