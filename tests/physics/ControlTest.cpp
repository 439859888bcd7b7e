// The kinematic switch, kinematic bodies pushing dynamic ones, and paused game time.
#include "PhysicsFixture.h"

namespace sky::test {
namespace {

using Control = PhysicsFixture;

TEST_F(Control, AFrozenBodyStandsExactlyStillWhateverPushesIt) {
    ground();
    ObjectId bus = crate("Bus", Vec3(0, 3, 0), true);
    run(0.3);
    ASSERT_LT(physics->velocity(bus).y, -1.0f);
    BodyControl& control = *engine.service<BodyControl>();
    control.setKinematic(bus, true);
    EXPECT_TRUE(control.isKinematic(bus));
    Vec3 frozenAt = at(bus);
    Quat frozenTurn = world().worldRotation(bus);
    // Gravity, and a crate thrown at it.
    ObjectId thrown = crate("Thrown", frozenAt + Vec3(-4, 0, 0));
    physics->setGravity(Vec3(0, 0, 0));
    physics->setVelocity(thrown, Vec3(15, 0, 0));
    run(0.5);
    physics->setGravity(Vec3(0, -9.81f, 0));
    run(1);
    EXPECT_EQ(at(bus), frozenAt);
    EXPECT_EQ(world().worldRotation(bus), frozenTurn);
    EXPECT_EQ(control.velocity(bus), Vec3(0));
    EXPECT_EQ(count("Bus collide Thrown"), 1); // it was hit, and did not give way
    EXPECT_LT(at(thrown).x, frozenAt.x);
    // A kinematic mover (traffic) passes through, and the meeting is still a collision.
    ObjectId plough = object("Plough", frozenAt + Vec3(0, 0, -4));
    body(plough, BodyKind::Kinematic);
    box(plough, Vec3(0.5f, 1, 1));
    commit(plough);
    for (int i = 0; i < 60; ++i) {
        world().setWorldPosition(plough, at(plough) + Vec3(0, 0, 0.1f));
        run(kStep);
    }
    EXPECT_EQ(at(bus), frozenAt);
    EXPECT_EQ(count("Bus collide Plough"), 1);

    control.setKinematic(bus, false); // moves on from rest
    EXPECT_FALSE(control.isKinematic(bus));
    run(kStep);
    EXPECT_GT(physics->velocity(bus).y, -0.2f);
    run(1.5);
    EXPECT_NEAR(at(bus).y, 0.5f, 0.05f);
}

// The switch is the body's own state: the description keeps what the scene said, a change among the
// body's colliders keeps the switch, and a body made anew starts from the description.
TEST_F(Control, TheKinematicSwitchLivesInTheBodyNotInItsDescription) {
    ground();
    ObjectId bus = crate("Bus", Vec3(0, 3, 0), true);
    run(0.2);
    BodyControl& control = *engine.service<BodyControl>();
    control.setKinematic(bus, true);
    EXPECT_EQ(world().at(bus).get<Rigidbody>()->kind, BodyKind::Dynamic);
    Vec3 frozenAt = at(bus);
    ObjectId roof = object("Roof", Vec3(0, 0.6f, 0), bus);
    box(roof, Vec3(1, 0.2f, 1));
    commit(roof);
    run(0.5);
    EXPECT_TRUE(control.isKinematic(bus));
    EXPECT_EQ(at(bus), frozenAt);

    world().setActive(bus, false);
    run(kStep);
    world().setActive(bus, true);
    EXPECT_FALSE(control.isKinematic(bus));
    run(0.5);
    EXPECT_LT(at(bus).y, frozenAt.y - 0.1f); // falling again
}

TEST_F(Control, KinematicBodiesMovedByScriptsAndTweensPushAndCollide) {
    ground();
    ObjectId a = crate("CrateA", Vec3(0, 0.5f, 0), true);
    ObjectId b = crate("CrateB", Vec3(0, 0.5f, 10), true);
    run(0.5);
    // A plough moved along by a script each frame, and one moved by a tween.
    ObjectId plough = object("Plough", Vec3(-3, 0.6f, 0));
    body(plough, BodyKind::Kinematic);
    box(plough, Vec3(0.5f, 1, 3));
    commit(plough);
    ObjectId tweened = object("Tweened", Vec3(-3, 0.6f, 10));
    body(tweened, BodyKind::Kinematic);
    box(tweened, Vec3(0.5f, 1, 3));
    commit(tweened);
    MoveTweenDesc d;
    d.target = tweened;
    d.axes = AxisX;
    d.values = Vec3(3, 0, 0);
    d.duration = 2;
    engine.tweens().move(d, engine.clock().time);
    for (int i = 0; i < 120; ++i) {
        world().setWorldPosition(plough, at(plough) + Vec3(0.05f, 0, 0)); // 3 m/s
        run(kStep);
    }
    EXPECT_NEAR(at(plough).x, 3.0f, 1e-4f);
    EXPECT_NEAR(at(tweened).x, 3.0f, 1e-4f);
    // Pushed ahead of the ploughs, never through them.
    EXPECT_GT(at(a).x, 3.0f);
    EXPECT_GT(at(b).x, 3.0f);
    EXPECT_EQ(count("CrateA collide Plough"), 1);
    EXPECT_EQ(count("CrateB collide Tweened"), 1);
    // A kinematic body reads as moving at the speed it is moved at.
    world().setWorldPosition(plough, at(plough) + Vec3(0.05f, 0, 0));
    run(kStep);
    EXPECT_NEAR(physics->velocity(plough).x, 3.0f, 0.01f);
}

// Traffic is kinematic: it meets what moves, never the town (a static body) it drives over and past.
TEST_F(Control, AKinematicBodyDoesNotMeetStaticOnes) {
    ObjectId g = ground();
    log(g);
    ObjectId car = object("Car", Vec3(0, 0.3f, 0)); // sunk a little into the ground
    body(car, BodyKind::Kinematic);
    box(car, Vec3(1.8f, 1, 4));
    commit(car);
    for (int i = 0; i < 30; ++i) {
        world().setWorldPosition(car, at(car) + Vec3(0.1f, 0, 0));
        run(kStep);
    }
    EXPECT_EQ(count("Ground collide Car"), 0);
}

TEST_F(Control, NoStepRunsWhileGameTimeStandsStill) {
    ObjectId g = ground();
    log(g);
    ObjectId c = crate("Crate", Vec3(0, 1.2f, 0));
    run(0.1);
    Vec3 before = at(c);
    Vec3 speed = physics->velocity(c);
    engine.clock().timeScale = 0;
    run(3);
    EXPECT_EQ(at(c), before);
    EXPECT_EQ(physics->velocity(c), speed);
    EXPECT_TRUE(journal.empty()); // it has not landed
    engine.clock().timeScale = 1;
    run(1);
    EXPECT_EQ(count("Ground collide Crate"), 1);
}

} // namespace
} // namespace sky::test
