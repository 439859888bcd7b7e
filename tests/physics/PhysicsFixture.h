/*
 * Runs physics scenes frame by frame and records, as lines of text, the contacts that scripts
 * hear. A test builds objects with their bodies, colliders and logs, commits them, advances the
 * engine, then counts journal lines or reads positions. The logs reach the running test's journal
 * through one static pointer, so only one fixture can record at a time.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "scripts/platform/Script.h"

namespace sky::test {

constexpr double kStep = Engine::kFixedStep;

// Writes every contact its object hears as "self kind other", by object names.
class ContactLog : public ScriptOf<ContactLog, Script> {
  public:
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type = ScriptTypeBuilder<ContactLog>("ContactLog").build();
        return type;
    }
    inline static std::vector<std::string>* journal = nullptr;
    std::function<void(ContactLog&, ObjectId other)>
        onEnter; // extra work inside a collision or trigger begin

    void onCollisionEnter(ObjectId other) override { note("collide", other, true); }
    void onTriggerEnter(ObjectId other) override { note("enter", other, true); }
    void onTriggerStay(ObjectId other) override { note("stay", other, false); }
    void onTriggerExit(ObjectId other) override { note("exit", other, false); }

    using Script::destroy;

  private:
    // The line is written before onEnter runs, so a callback that destroys either object still
    // leaves its contact in the journal under the right names.
    void note(const char* kind, ObjectId other, bool begins) {
        if (journal)
            journal->push_back(name(self()) + " " + kind + " " + (isValid(other) ? name(other) : "?"));
        if (begins && onEnter) onEnter(*this, other);
    }
};

// An engine with its physics world, and small builders for the scenes of the tests.
struct PhysicsFixture : ::testing::Test {
    Engine engine;
    // Declared after engine, so it is destroyed first, while the engine it was built on still
    // exists.
    std::unique_ptr<PhysicsWorld> physics = std::make_unique<PhysicsWorld>(engine);
    std::vector<std::string> journal;

    void SetUp() override { ContactLog::journal = &journal; }
    // The journal dies before the engine does; with the pointer cleared, a late report finds null
    // and writes nothing.
    void TearDown() override { ContactLog::journal = nullptr; }

    World& world() { return engine.world(); }

    // An uncommitted object; commit() makes it (and its children) live.
    ObjectId object(const std::string& name, Vec3 at, ObjectId parent = {}) {
        ObjectId id = world().create(name, parent);
        // Local to the parent: a child at (0, 1, 0) under a root at (0, 2, 0) stands at y = 3 if
        // the root is unturned and unscaled.
        world().setLocalPosition(id, at);
        return id;
    }
    Rigidbody& body(ObjectId id, BodyKind kind, float mass = 1) {
        Rigidbody& rb = static_cast<Rigidbody&>(world().attach(id, std::make_unique<Rigidbody>()));
        rb.kind = kind;
        rb.mass = mass;
        return rb;
    }
    // size holds full edge lengths, not halves: the ground, 1 high and centred at y = -0.5,
    // reaches up to 0.
    Collider& box(ObjectId id, Vec3 size, bool trigger = false) {
        Collider& c = static_cast<Collider&>(world().attach(id, std::make_unique<Collider>()));
        c.size = size;
        c.trigger = trigger;
        return c;
    }
    ContactLog& log(ObjectId id) { return engine.add<ContactLog>(id); }
    ObjectId commit(ObjectId id) {
        world().commit(id);
        return id;
    }
    // A static ground slab whose top is at y = 0.
    ObjectId ground() {
        ObjectId g = object("Ground", Vec3(0, -0.5f, 0));
        box(g, Vec3(40, 1, 40));
        return commit(g);
    }
    // A dynamic unit cube.
    ObjectId crate(const std::string& name, Vec3 at, bool withLog = false) {
        ObjectId c = object(name, at);
        body(c, BodyKind::Dynamic);
        box(c, Vec3(1));
        if (withLog) log(c);
        return commit(c);
    }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole step, so run(kStep) gives int(1.5) = 1 frame, and
        // less than half a step gives none.
        for (int i = 0, n = int(seconds / kStep + 0.5); i < n; ++i)
            engine.frame(kStep);
    }
    Vec3 at(ObjectId id) { return world().worldPosition(id); }
    // Only whole lines match: "Car enter Zone" does not count "Car enter Zone2".
    int count(const std::string& line) const { return int(std::count(journal.begin(), journal.end(), line)); }
};

} // namespace sky::test
