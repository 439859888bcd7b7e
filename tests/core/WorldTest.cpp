/*
 * Checks the object tree: lookup by name, activation, handles, placement, reports of movement and
 * survival across scenes. Tests create objects through the fixture, which leaves them uncommitted,
 * then commit a root to bring its subtree to life. Destroying an object makes its handle invalid
 * at once, while its slot is freed for reuse only by a later flush. Placement tests write local or
 * world values and read the composed result. Others drain the list of moves or listen as an
 * observer.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Engine.h"

namespace sky::test {
namespace {

struct WorldFixture : ::testing::Test {
    Engine engine;
    World& w = engine.world();
    std::vector<std::string> journal;
    void SetUp() override { Probe::journal = &journal; }
    // Members go in reverse order, the journal before the engine, so scripts destroyed with the
    // engine must find no journal.
    void TearDown() override { Probe::journal = nullptr; }
    // Creates without committing, so a test can add children and scripts first and choose when and
    // in which order the trees come alive.
    ObjectId make(const char* name, ObjectId parent = {}, bool active = true) {
        ObjectId id = w.create(name, parent);
        w.setActive(id, active);
        return id;
    }
    Probe& probe(ObjectId id, const char* label) {
        auto& p = engine.add<Probe>(id);
        // The label has to be set before the object is committed, since awake already writes it
        // into the journal.
        p.label = label;
        return p;
    }
};

TEST_F(WorldFixture, FindSeesOnlyActiveObjectsAndFollowsActivation) {
    ObjectId root = make("Root");
    ObjectId child = make("Child", root);
    ObjectId hidden = make("Hidden", root, false);
    ObjectId inHidden = make("Deep", hidden);
    EXPECT_FALSE(w.find("Root")) << "nothing is found before the tree is committed";
    w.commit(root);
    EXPECT_EQ(w.find("Root"), root);
    EXPECT_EQ(w.find("Child"), child);
    EXPECT_FALSE(w.find("Hidden"));
    EXPECT_FALSE(w.find("Deep"));
    EXPECT_FALSE(w.find("child")) << "names are exact";

    w.setActive(hidden, true);
    // Deep was active in itself all along; only its parent kept it out of the index, so switching
    // the parent on is enough.
    EXPECT_EQ(w.find("Deep"), inHidden);
    w.setActive(root, false);
    EXPECT_FALSE(w.find("Child"));
    EXPECT_FALSE(w.find("Deep"));
    // Switching off the root leaves the child's own flag alone. That flag is what brings the child
    // back when the root returns.
    EXPECT_TRUE(w.activeSelf(child));
    EXPECT_FALSE(w.activeInHierarchy(child));
    w.setActive(root, true);
    EXPECT_EQ(w.find("Deep"), inHidden);

    w.rename(child, "Renamed");
    EXPECT_FALSE(w.find("Child"));
    EXPECT_EQ(w.find("Renamed"), child);
    w.destroy(child);
    EXPECT_FALSE(w.find("Renamed")) << "a destroyed object is gone from the index at once";
}

TEST_F(WorldFixture, SameNameFindsTheEarliestActivated) {
    ObjectId a = make("Twin");
    ObjectId b = make("Twin");
    // The second twin is committed first, so order of activation and order of creation disagree
    // and the test can tell them apart.
    w.commit(b);
    w.commit(a);
    EXPECT_EQ(w.find("Twin"), b);
    w.setActive(b, false);
    EXPECT_EQ(w.find("Twin"), a);
}

TEST_F(WorldFixture, CreationCallsComeAtFirstActivationOnly) {
    ObjectId root = make("Root");
    ObjectId off = make("Off", root, false);
    probe(root, "root");
    probe(off, "off");
    w.commit(root);
    // The inactive child gets no awake from the commit; its creation is put off until it is first
    // switched on.
    EXPECT_EQ(journal, (std::vector<std::string>{"root:awake"}));
    w.setActive(off, true);
    w.setActive(off, false);
    w.setActive(off, true);
    EXPECT_EQ(journal, (std::vector<std::string>{"root:awake", "off:awake"}));
}

TEST_F(WorldFixture, DestroyedHandlesStopBeingValidAndSlotsAreReused) {
    ObjectId root = make("Root");
    ObjectId child = make("Child", root);
    probe(child, "child");
    w.commit(root);
    // Takes the child along, and the child's script is told during this call, before any flush.
    w.destroy(root);
    EXPECT_FALSE(w.valid(root));
    EXPECT_FALSE(w.valid(child));
    EXPECT_EQ(journal.back(), "child:destroy");
    // Frees the slots of the destroyed objects; the next object created may then take one of them.
    w.flushDestroyed();
    ObjectId again = make("Again");
    EXPECT_TRUE(again.index == root.index || again.index == child.index) << "freed slots are reused";
    EXPECT_FALSE(w.get(root));
    EXPECT_FALSE(w.get(child));
    // The new object shares its slot index with one of the old handles, so the two can differ only
    // if a handle holds more than the index. This keeps a stale handle from reaching the new
    // object.
    EXPECT_NE(again, root);
    EXPECT_NE(again, child);
}

TEST_F(WorldFixture, WorldAndLocalPlacementCompose) {
    ObjectId parent = make("Parent");
    ObjectId child = make("Child", parent);
    w.setLocalPosition(parent, Vec3(10, 0, 0));
    w.setLocalRotation(parent, quatFromYawPitchRoll(Vec3(90, 0, 0)));
    w.setLocalPosition(child, Vec3(0, 0, -2)); // two metres ahead of the parent
    w.commit(parent);
    Vec3 p = w.worldPosition(child);
    // Two metres ahead of a parent at X = 10 that faces -X is 10 - 2 = 8.
    EXPECT_NEAR(p.x, 8, 1e-5); // yaw 90 turns forward (-Z) to -X
    EXPECT_NEAR(p.z, 0, 1e-5);

    w.setWorldPosition(child, Vec3(10, 5, -3));
    EXPECT_NEAR(w.worldPosition(child).y, 5, 1e-5);
    EXPECT_NEAR(w.worldPosition(child).z, -3, 1e-5);

    // Reparenting keeps the world placement.
    Vec3 before = w.worldPosition(child);
    // An empty parent makes the child a root, and the last argument asks to keep the world
    // placement instead of the local one. Both objects are then roots.
    w.setParent(child, {}, true);
    EXPECT_NEAR(glm::distance(w.worldPosition(child), before), 0, 1e-5);
    EXPECT_EQ(w.roots().size(), 2u);
}

// World placements are kept between reads: every kind of write above or at an object must show in the
// next read of it and of everything below it.
TEST_F(WorldFixture, AKeptWorldPlacementFollowsEveryWriteAboveIt) {
    // Builds the chain A, B, C, so that writes two levels above C can be checked, with Other as a
    // second tree.
    ObjectId a = make("A"), b = make("B", a), c = make("C", b), other = make("Other");
    w.commit(a);
    w.commit(other);
    w.setLocalPosition(c, Vec3(0, 0, -1));
    w.setLocalPosition(other, Vec3(100, 0, 0));
    auto readAll = [&] {
        return std::vector<Vec3>{w.worldPosition(a), w.worldPosition(b), w.worldPosition(c)};
    };
    auto near = [](Vec3 p, Vec3 q) { return glm::distance(p, q) < 1e-4f; };
    // Reads all three so that their placements are worked out and kept before the first write; a
    // write that failed to renew them would then show as an old value.
    readAll();
    w.setLocalPosition(a, Vec3(5, 0, 0));
    EXPECT_TRUE(near(w.worldPosition(c), Vec3(5, 0, -1))) << "a grandparent moved";
    w.setLocalRotation(b, quatFromYawPitchRoll(Vec3(90, 0, 0)));
    // The local offset (0, 0, -1) of C turns to (-1, 0, 0), and 5 - 1 = 4.
    EXPECT_TRUE(near(w.worldPosition(c), Vec3(4, 0, 0))) << "a parent turned";
    w.setLocalScale(a, Vec3(2));
    // Doubling A doubles the offset as well: 5 - 2 = 3.
    EXPECT_TRUE(near(w.worldPosition(c), Vec3(3, 0, 0))) << "a grandparent grew";
    w.placeSimulated(b, Vec3(0, 1, 0), Quat(1, 0, 0, 0));
    // The place is given in world space, but the scale of A still applies below it, so the offset
    // of 1 reads as 2.
    EXPECT_TRUE(near(w.worldPosition(c), Vec3(0, 1, -2))) << "physics placed the parent";
    w.setParent(b, other, false);
    // Keeps the local values. B stood at world (0, 1, 0) under A at X = 5 with scale 2, so its
    // local place is (-2.5, 0.5, 0). Under Other at X = 100 that gives 97.5 and 0.5, and C lies
    // one unit ahead at the plain scale.
    EXPECT_TRUE(near(w.worldPosition(c), Vec3(97.5f, 0.5f, -1))) << "the parent moved under another";
    w.setParent(c, {}, false);
    EXPECT_TRUE(near(w.worldPosition(c), Vec3(0, 0, -1))) << "it became a root";
    w.pinWorldPosition(b, Vec3(7, 7, 7));
    EXPECT_EQ(w.worldPosition(b), Vec3(7, 7, 7)) << "an aimed-at place reads exactly";
    w.setLocalPosition(other, Vec3(0));
    // Moving the parent from 100 to 0 takes B along by -100 on X, so the pinned value no longer
    // holds.
    EXPECT_FALSE(near(w.worldPosition(b), Vec3(7, 7, 7))) << "and lets go once its parent moves";
}

TEST_F(WorldFixture, PersistentObjectsSurviveTheSceneAndChildrenBecomeRoots) {
    ObjectId keep = make("Keep");
    ObjectId inner = make("Inner", keep);
    ObjectId gone = make("Gone");
    w.commit(keep);
    w.commit(gone);
    // Only the inner object is marked. Its parent goes with the scene, so the inner one has to be
    // detached first to outlive it.
    w.markPersistent(inner);
    w.destroyScene();
    EXPECT_FALSE(w.valid(keep));
    EXPECT_FALSE(w.valid(gone));
    EXPECT_TRUE(w.valid(inner));
    EXPECT_EQ(w.find("Inner"), inner);
}

} // namespace
} // namespace sky::test

namespace sky::test {
namespace {

// Scripts place objects through the platform; physics learns of every write from the world.
class Placer : public ScriptOf<Placer, Script> {
  public:
    // Declares no fields or operations; the test needs only a script through which to call the
    // platform's placement functions.
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type = ScriptTypeBuilder<Placer>("Placer").build();
        return type;
    }
};

TEST_F(WorldFixture, EveryPlacementWriteIsReportedOnceAndJumpsAreMarked) {
    ObjectId bus = make("Bus"), door = make("Door"), cam = make("Cam");
    auto& placer = engine.add<Placer>(cam);
    for (ObjectId id : {bus, door, cam})
        w.commit(id);
    w.takeMoved();                          // from here on the world keeps the list
    placer.setPosition(bus, Vec3(5, 0, 0)); // put at a start point: a jump
    placer.translate(bus, Vec3(0, 0, -1));  // moving on from there: the jump still wins
    placer.rotate(door, Vec3(10, 0, 0));
    MoveTweenDesc t;
    t.target = cam;
    t.values = Vec3(1, 2, 3);
    t.duration = 1;
    placer.moveTween(t);
    // The tween writes the camera's position during a frame, so without this step the camera would
    // not have moved yet.
    engine.frame(kFrame);
    auto moved = w.takeMoved();
    // The bus was written twice but takes up one entry, with the stronger kind of move kept.
    ASSERT_EQ(moved.size(), 3u);
    auto how = [&](ObjectId id) {
        for (auto& m : moved)
            if (m.id == id) return m.how;
        return World::Move::None;
    };
    EXPECT_EQ(how(bus), World::Move::Jump);
    EXPECT_EQ(how(door), World::Move::Continuous);
    EXPECT_EQ(how(cam), World::Move::Continuous) << "a tween's steps are motion";
    EXPECT_TRUE(w.takeMoved().empty()) << "each write is reported once";
    // Door is destroyed and flushed so that the new object can take over its slot. Only the new
    // handle may then appear in the list.
    w.destroy(door);
    w.flushDestroyed();
    ObjectId reused = make("Reused");
    w.commit(reused);
    w.setLocalPosition(reused, Vec3(1));
    moved = w.takeMoved();
    ASSERT_EQ(moved.size(), 1u) << "a handle of a destroyed object is never reported";
    EXPECT_EQ(moved[0].id, reused);
}

// A car placed every frame: one write lands the whole placement under a turned, moved parent, and
// standing still is no move at all (the body is left alone), while a jump on the spot is still a jump.
TEST_F(WorldFixture, AWholePlacementIsOneWriteAndStandingStillIsNoMove) {
    ObjectId street = make("Street"), car = make("Car", street), wheel = make("Wheel", car);
    w.commit(street);
    w.setLocalPosition(street, Vec3(10, 0, 5));
    // The turned street makes the car's local values differ from its world ones, so the write has
    // to convert through the parent.
    w.setLocalRotation(street, quatFromYawPitchRoll(Vec3(90, 0, 0)));
    w.setLocalPosition(wheel, Vec3(0, 0, -1));
    w.takeMoved();
    Quat heading = quatFromYawPitchRoll(Vec3(30, 0, 0));
    w.setWorldPlacement(car, Vec3(3, 0, 4), heading);
    EXPECT_NEAR(glm::distance(w.worldPosition(car), Vec3(3, 0, 4)), 0, 1e-5f);
    // A quaternion and its negative stand for the same rotation, so the dot product is compared by
    // size: 1 means equal either way.
    EXPECT_NEAR(glm::abs(glm::dot(w.worldRotation(car), heading)), 1, 1e-6f);
    EXPECT_NEAR(glm::distance(w.worldPosition(wheel), Vec3(3, 0, 4) + heading * Vec3(0, 0, -1)), 0, 1e-5f)
        << "what it carries moves with it";
    auto moved = w.takeMoved();
    // Position and rotation were written together and make one entry. The wheel, which only
    // follows its parent, gets none of its own.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].how, World::Move::Continuous);

    Transform now = w.worldTransform(car);
    // The same placement as before must be recognised although the stored local values went
    // through rounding.
    w.setWorldPlacement(car, Vec3(3, 0, 4), heading);
    EXPECT_TRUE(w.takeMoved().empty()) << "standing where it stands writes nothing";
    EXPECT_EQ(w.worldPosition(car), now.position);
    w.teleport(car, Vec3(3, 0, 4), heading);
    moved = w.takeMoved();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].how, World::Move::Jump);
}

TEST_F(WorldFixture, ManyObjectsOfOneNameComeAndGoInActivationOrder) {
    std::vector<ObjectId> same;
    for (int i = 0; i < 5; ++i) {
        same.push_back(make("Cone"));
        w.commit(same.back());
    }
    EXPECT_EQ(w.find("Cone"), same[0]);
    EXPECT_EQ(w.countNamed("Cone"), 5u);
    w.setActive(same[0], false);
    w.destroy(same[1]);
    // The first was switched off and the second destroyed, so the third leads; nextNamed then
    // walks on in activation order.
    EXPECT_EQ(w.find("Cone"), same[2]) << "the earliest activated of those left";
    EXPECT_EQ(w.nextNamed(same[2]), same[3]);
    EXPECT_EQ(w.countNamed("Cone"), 3u);
    w.rename(same[4], "Cup");
    // A rename moves an object between names at once: three cones less the one now called Cup
    // leaves two.
    EXPECT_EQ(w.countNamed("Cone"), 2u);
    EXPECT_EQ(w.countNamed("Cup"), 1u);
    w.rename(same[4], "Cone");
    w.setActive(same[0], true);
    // The three still standing, counting the one renamed back, and the reactivated first make
    // four.
    EXPECT_EQ(w.countNamed("Cone"), 4u);
    w.destroy(same[2]);
    w.destroy(same[3]);
    w.destroy(same[4]);
    w.flushDestroyed();
    EXPECT_EQ(w.find("Cone"), same[0]) << "reactivated: it comes last, and now alone";
    EXPECT_EQ(w.countNamed("Cone"), 1u);
    EXPECT_FALSE(w.nextNamed(same[0]));
    w.destroy(same[0]);
    w.flushDestroyed();
    EXPECT_FALSE(w.find("Cone"));
    EXPECT_EQ(w.countNamed("Cone"), 0u);
    EXPECT_TRUE(w.roots().empty());
}

} // namespace
} // namespace sky::test

namespace sky::test {
namespace {

struct ActivationLog : ActivationObserver {
    std::vector<std::string> seen;
    World* w = nullptr;
    // Looks the object up by its handle, so a handle must still resolve while the observer is
    // being told, even when the object is being destroyed.
    void objectActivated(ObjectId id) override { seen.push_back("+" + w->at(id).name()); }
    void objectDeactivated(ObjectId id) override { seen.push_back("-" + w->at(id).name()); }
};

TEST_F(WorldFixture, ObserversHearEveryObjectEnterAndLeaveTheActiveHierarchy) {
    ActivationLog log;
    log.w = &w;
    w.addObserver(&log);
    ObjectId bus = make("Bus");
    make("Wheel", bus);
    ObjectId door = make("Door", bus, false);
    w.commit(bus);
    w.setActive(door, true);
    w.setActive(bus, false);
    w.setActive(bus, true);
    w.destroy(bus);
    // Parents come before children both on entering and on leaving. Door is missing from the
    // commit and enters only when switched on, and destroying reports the same leaves as switching
    // off.
    EXPECT_EQ(log.seen, (std::vector<std::string>{"+Bus", "+Wheel", "+Door", "-Bus", "-Wheel", "-Door",
                                                  "+Bus", "+Wheel", "+Door", "-Bus", "-Wheel", "-Door"}));
    // The log is local to the test while the engine lives on in the fixture, so it must be taken
    // off the list before it goes out of scope.
    w.removeObserver(&log);
}

} // namespace
} // namespace sky::test
