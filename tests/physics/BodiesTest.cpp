// Bodies follow the scene: made on activation, gone on deactivation and destruction, placed where the
// scripts put their objects, and read back after each step.
#include <btBulletDynamicsCommon.h>

#include "PhysicsFixture.h"
#include "engine/core/StepPose.h"

namespace sky::test {
namespace {

using Bodies = PhysicsFixture;

TEST_F(Bodies, BoxFallsAndRestsOnGround) {
    ground();
    ObjectId c = crate("Crate", Vec3(0, 5, 0));
    run(0.5);
    EXPECT_LT(at(c).y, 4.0f);                 // falling
    EXPECT_LT(physics->velocity(c).y, -3.0f); // about g * t
    run(3);
    EXPECT_NEAR(at(c).y, 0.5f, 0.03f); // resting on the top face
    EXPECT_NEAR(at(c).x, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(physics->velocity(c)), 0.05f);
    // Drawing blends between steps: the engine records its pose.
    ASSERT_NE(world().at(c).get<StepPose>(), nullptr);
    EXPECT_TRUE(world().at(c).get<StepPose>()->primed);
    // The write-back is not a move that comes back to physics.
    EXPECT_TRUE(world().takeMoved().empty());
}

// More resting contacts than the world's pools hold at start: the pools grow, and every crate still stands.
TEST_F(Bodies, MoreContactsThanThePoolsHoldStillCollide) {
    ground();
    std::vector<ObjectId> crates;
    for (int i = 0; i < 900; ++i)
        crates.push_back(
            crate("Crate" + std::to_string(i), Vec3(i % 30 * 1.2f - 17, 0.6f, i / 30 * 1.2f - 17)));
    run(1);
    for (ObjectId c : crates)
        ASSERT_NEAR(at(c).y, 0.5f, 0.03f) << world().at(c).name();
}

TEST_F(Bodies, ActivationAndDestructionMakeAndRemoveBodies) {
    ground();
    ObjectId holder = object("Holder", Vec3(0));
    ObjectId c = object("Crate", Vec3(0, 5, 0), holder);
    body(c, BodyKind::Dynamic);
    box(c, Vec3(1));
    world().setActive(holder, false);
    commit(holder);
    EXPECT_FALSE(physics->hasBody(c));
    run(0.5);
    EXPECT_EQ(physics->bodyCount(), 1u); // the ground only
    EXPECT_FLOAT_EQ(at(c).y, 5.0f);

    world().setActive(holder, true); // switched on by its parent
    EXPECT_TRUE(physics->hasBody(c));
    run(0.5);
    EXPECT_EQ(physics->bodyCount(), 2u);
    float fallen = at(c).y;
    EXPECT_LT(fallen, 4.0f);

    world().setActive(c, false); // off in mid-air: it stays where it was
    run(0.5);
    EXPECT_EQ(physics->bodyCount(), 1u);
    EXPECT_FLOAT_EQ(at(c).y, fallen);
    EXPECT_EQ(physics->rigidBody(c), nullptr);

    world().setActive(c, true); // back on, it falls on from where it is, from rest
    run(kStep);
    EXPECT_LT(at(c).y, fallen);
    EXPECT_GT(at(c).y, fallen - 0.01f);

    world().destroy(holder);
    world().flushDestroyed();
    run(kStep);
    EXPECT_EQ(physics->bodyCount(), 1u);
}

TEST_F(Bodies, TeleportStopsTheBodyWhereItLands) {
    ground();
    ObjectId c = crate("Crate", Vec3(0, 20, 0));
    run(1);
    ASSERT_LT(physics->velocity(c).y, -8.0f);
    world().teleport(c, Vec3(5, 10, 0), Quat(1, 0, 0, 0));
    run(kStep);
    EXPECT_NEAR(at(c).x, 5.0f, 1e-4f);
    EXPECT_NEAR(at(c).y, 10.0f, 0.01f);
    EXPECT_GT(physics->velocity(c).y, -0.2f); // one step of gravity, not the old fall
}

TEST_F(Bodies, ABodyMovesWithTheObjectAboveIt) {
    ObjectId carrier = object("Carrier", Vec3(0));
    ObjectId k = object("Platform", Vec3(0, 1, 0), carrier);
    body(k, BodyKind::Kinematic);
    box(k, Vec3(2, 0.2f, 2));
    commit(carrier);
    run(kStep);
    world().setLocalPosition(carrier, Vec3(3, 0, 0)); // the parent moves, the body goes with it
    run(kStep);
    btRigidBody* r = physics->rigidBody(k);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->getWorldTransform().getOrigin().x(), 3.0f, 1e-5f);
    EXPECT_NEAR(r->getWorldTransform().getOrigin().y(), 1.0f, 1e-5f);
}

// Static colliders keep their bounds from step to step; one that a script moves, itself or through an
// object above it, is met where it now stands. A jump of an object above a moving body stops it too.
TEST_F(Bodies, ColliderAndBodiesFollowMovesOfAnyObjectAboveThem) {
    ObjectId holder = object("Holder", Vec3(0));
    ObjectId arm = object("Arm", Vec3(0), holder);
    ObjectId post = object("Post", Vec3(0, 1, 0), arm);
    box(post, Vec3(1, 2, 1));
    commit(holder);
    ObjectId carrier = object("Carrier", Vec3(0, 20, 0));
    ObjectId crateBody = object("Crate", Vec3(0), carrier);
    body(crateBody, BodyKind::Dynamic);
    box(crateBody, Vec3(1));
    commit(carrier);
    run(1); // long enough for settled bounds
    ASSERT_LT(physics->velocity(crateBody).y, -8.0f);

    world().setLocalPosition(holder, Vec3(10, 0, 0));
    world().teleport(carrier, Vec3(30, 20, 0), Quat(1, 0, 0, 0));
    run(kStep);
    RayHit there = physics->raycast(Vec3(10, 5, 0), Vec3(10, -5, 0), {});
    EXPECT_TRUE(there.hit);
    EXPECT_EQ(there.object, post);
    EXPECT_NEAR(there.point.y, 2.0f, 0.02f);
    EXPECT_FALSE(physics->raycast(Vec3(0, 5, 0), Vec3(0, -5, 0), {}).hit) << "nothing left where it stood";
    EXPECT_NEAR(at(crateBody).x, 30.0f, 1e-4f);
    EXPECT_GT(physics->velocity(crateBody).y, -0.2f) << "the jump above it stopped its fall";
}

TEST_F(Bodies, CollidersOnChildrenJoinTheirBody) {
    ground();
    // A long body of two halves on children, its origin over the left half.
    ObjectId car = object("Car", Vec3(0, 3, 0));
    body(car, BodyKind::Dynamic);
    ObjectId left = object("Left", Vec3(0), car);
    box(left, Vec3(2, 1, 2));
    ObjectId right = object("Right", Vec3(2, 0, 0), car);
    box(right, Vec3(2, 1, 2));
    commit(car);
    run(2);
    // Both halves hold it up level: it rests on its bottom faces, not on one half's edge.
    EXPECT_NEAR(at(car).y, 0.5f, 0.05f);
    EXPECT_NEAR(glm::angle(world().worldRotation(car)), 0.0f, 0.05f);
    EXPECT_NEAR(at(right).y, 0.5f, 0.05f);

    // A half switched off leaves the body (the same Bullet body, a new shape): a crate dropped where it
    // was falls through to the ground.
    btRigidBody* before = physics->rigidBody(car);
    Vec3 was = at(right);
    world().setActive(right, false);
    ObjectId c = crate("Crate", was + Vec3(0, 2, 0));
    run(0.05);
    EXPECT_EQ(physics->rigidBody(car), before);
    run(2);
    EXPECT_LT(at(c).y, 1.2f);
}

} // namespace
} // namespace sky::test
