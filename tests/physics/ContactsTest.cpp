// Contacts reach the scripts after each step: collision begins with the other body's object, trigger
// begins, stays and ends with the other collider's object.
#include "PhysicsFixture.h"

namespace sky::test {
namespace {

using Contacts = PhysicsFixture;

// A car as the scene data builds one: the tag and the body on the root, the colliders on children.
ObjectId car(Contacts& t, Vec3 at, BodyKind kind = BodyKind::Dynamic) {
    ObjectId car = t.object("Car", at);
    t.world().setTag(car, "aicar");
    t.body(car, kind);
    t.log(car);
    ObjectId chassis = t.object("Chassis", Vec3(0), car);
    t.box(chassis, Vec3(2, 1, 4));
    t.log(chassis);
    ObjectId cabin = t.object("Cabin", Vec3(0, 1, 0), car);
    t.box(cabin, Vec3(2, 1, 2));
    return t.commit(car);
}

TEST_F(Contacts, CollisionNamesTheOtherBodysObjectElseTheColliderHit) {
    // The ground is a collider on a child of a plain object: no body above it.
    ObjectId town = object("Town", Vec3(0));
    ObjectId road = object("Road", Vec3(0, -0.5f, 0), town);
    box(road, Vec3(40, 1, 40));
    log(road);
    commit(town);
    ObjectId c = car(*this, Vec3(0, 2, 0));
    run(2);
    // One begin for the pair, however many of the car's colliders touch, heard by the car's root with
    // the collider that was hit, and by the road with the car's root.
    EXPECT_EQ(count("Car collide Road"), 1);
    EXPECT_EQ(count("Road collide Car"), 1);
    // The colliders' own objects carry no body: they hear nothing of collisions.
    EXPECT_EQ(count("Chassis collide Road"), 0);
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_NEAR(at(c).y, 0.5f, 0.05f);
}

// Bullet keeps contact points out to a couple of centimetres (a round shape against a box reports them);
// a pair begins only within ContactTracker::kTouching. A ball resting a centimetre or two off a wall never
// collides with it, and one resting against it does.
TEST_F(Contacts, BodiesACentimetreOrTwoApartDoNotCollideAndTouchingOnesDo) {
    struct Case {
        float gap; // metres between the ball and the wall's face
        bool collides;
    };
    const Case cases[] = {{0.018f, false}, {0.015f, false}, {0.012f, false}, {0.01f, false}, {0.0f, true}};
    ground();
    auto ballAt = [](size_t i) { return Vec3(8.0f * float(i) - 16, 0.5f, 0); }; // all on the ground
    for (size_t i = 0; i < std::size(cases); ++i) {
        ObjectId ball = object("Ball" + std::to_string(i), ballAt(i));
        body(ball, BodyKind::Dynamic);
        box(ball, Vec3(1)).shape = ColliderShape::Sphere; // radius 0.5
        log(ball);
        commit(ball);
        ObjectId wall =
            object("Wall" + std::to_string(i), ballAt(i) + Vec3(0.5f + cases[i].gap + 0.1f, 0.5f, 0));
        box(wall, Vec3(0.2f, 2, 2));
        commit(wall);
    }
    run(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string n = std::to_string(i);
        SCOPED_TRACE("gap " + std::to_string(cases[i].gap));
        EXPECT_EQ(count("Ball" + n + " collide Wall" + n), cases[i].collides ? 1 : 0);
        EXPECT_EQ(count("Ball" + n + " collide Ground"), 1) << "resting on the ground is touching it";
        EXPECT_NEAR(glm::distance(at(world().find("Ball" + n)), ballAt(i)), 0, 1e-3f)
            << "the ball stayed put";
    }
}

TEST_F(Contacts, TwoContactsThatBeginInOneStepAreTwoReports) {
    ObjectId g = ground();
    log(g);
    // Dropped from the same height, they land in the same step.
    crate("A", Vec3(-3, 2, 0));
    crate("B", Vec3(3, 2, 0));
    int landed = -1;
    for (int step = 0; step < 120 && landed < 0; ++step) {
        run(kStep);
        if (!journal.empty()) landed = step;
    }
    ASSERT_GE(landed, 0);
    EXPECT_EQ(count("Ground collide A"), 1);
    EXPECT_EQ(count("Ground collide B"), 1);
    run(1);
    EXPECT_EQ(journal.size(), 2u); // resting boxes do not begin again
}

TEST_F(Contacts, TriggerBeginsStaysAndEndsAndNeverPushes) {
    ObjectId zone = object("Zone", Vec3(0, 0, 0));
    box(zone, Vec3(4, 4, 4), true);
    log(zone);
    commit(zone);
    // A kinematic mover walked through the zone by a script, one step at a time.
    ObjectId mover = object("Mover", Vec3(-5, 0, 0));
    body(mover, BodyKind::Kinematic);
    box(mover, Vec3(1));
    log(mover);
    commit(mover);
    // A crate falling through the zone falls as if it were not there.
    ObjectId c = crate("Crate", Vec3(10, 3, 0));
    ObjectId zone2 = object("Zone2", Vec3(10, 0, 0));
    box(zone2, Vec3(4, 1, 4), true);
    commit(zone2);

    int inside = 0;
    for (int step = 0; step < 60; ++step) {
        world().setWorldPosition(mover, at(mover) + Vec3(0.2f, 0, 0)); // 12 m/s
        run(kStep);
        float x = at(mover).x;
        inside += (x > -2.4f && x < 2.4f); // overlapping, contact margin aside
    }
    EXPECT_EQ(count("Zone enter Mover"), 1);
    EXPECT_EQ(count("Mover enter Zone"), 1);
    EXPECT_EQ(count("Zone exit Mover"), 1);
    EXPECT_EQ(count("Mover exit Zone"), 1);
    // Every step of the overlap after the first is a stay.
    EXPECT_NEAR(count("Zone stay Mover"), inside - 1, 2);
    EXPECT_EQ(count("Zone stay Mover"), count("Mover stay Zone"));
    EXPECT_NEAR(at(mover).y, 0.0f, 1e-6f);
    // 1 s of free fall from rest: 4.9 m, through the second zone.
    EXPECT_NEAR(at(c).y, 3 - 4.9f, 0.2f);
}

TEST_F(Contacts, TriggerOverlapNamesTheOtherCollidersObject) {
    ground();
    // A pedestrian: a static trigger on a tagged object.
    ObjectId human = object("Human", Vec3(0, 1, 0));
    world().setTag(human, "human");
    box(human, Vec3(1, 2, 1), true);
    log(human);
    commit(human);
    ObjectId c = car(*this, Vec3(-6, 0.5f, 0), BodyKind::Kinematic);
    for (int step = 0; step < 60; ++step) {
        world().setWorldPosition(c, at(c) + Vec3(0.2f, 0, 0));
        run(kStep);
    }
    // The body's object hears of the trigger's own object; so does the collider's object.
    EXPECT_EQ(count("Car enter Human"), 2); // once for each of its colliders that went through
    EXPECT_EQ(count("Chassis enter Human"), 1);
    // The trigger hears of each collider that met it, by its own object.
    EXPECT_EQ(count("Human enter Chassis"), 1);
    EXPECT_EQ(count("Human enter Cabin"), 1);
    EXPECT_EQ(count("Human exit Chassis"), 1);
    // A trigger is no collision.
    EXPECT_EQ(count("Car collide Human"), 0);
    EXPECT_NEAR(at(human).x, 0.0f, 1e-6f);
}

TEST_F(Contacts, TriggerPassingThroughAnotherTrigger) {
    ObjectId gate = object("Gate", Vec3(0));
    box(gate, Vec3(1, 3, 3), true);
    log(gate);
    commit(gate);
    // A moving trigger on a kinematic body, moved by a tween.
    ObjectId probe = object("Probe", Vec3(-4, 0, 0));
    body(probe, BodyKind::Kinematic);
    box(probe, Vec3(1), true);
    log(probe);
    commit(probe);
    MoveTweenDesc d;
    d.target = probe;
    d.values = Vec3(4, 0, 0);
    d.duration = 1;
    engine.tweens().move(d, engine.clock().time);
    run(1.5);
    EXPECT_NEAR(at(probe).x, 4.0f, 1e-5f);
    for (auto line : {"Gate enter Probe", "Probe enter Gate", "Gate exit Probe", "Probe exit Gate"})
        EXPECT_EQ(count(line), 1) << line;
    EXPECT_GT(count("Gate stay Probe"), 5);
}

TEST_F(Contacts, SwitchingATriggerOffEndsItsOverlaps) {
    ObjectId stop = object("Stop", Vec3(0));
    box(stop, Vec3(6, 4, 6), true);
    log(stop);
    commit(stop);
    ObjectId bus = object("Bus", Vec3(0, 1, 0));
    body(bus, BodyKind::Kinematic);
    box(bus, Vec3(1));
    log(bus);
    commit(bus);
    ObjectId walker = object("Walker", Vec3(0.8f, 1, 0));
    box(walker, Vec3(1), true);
    log(walker);
    commit(walker);
    run(0.2);
    ASSERT_EQ(count("Bus enter Stop"), 1);
    ASSERT_EQ(count("Bus enter Walker"), 1);
    // The stop is switched off: the bus leaves it (the stop itself hears nothing while off).
    world().setActive(stop, false);
    run(0.2);
    EXPECT_EQ(count("Bus exit Stop"), 1);
    EXPECT_EQ(count("Stop exit Bus"), 0);
    // A destroyed walker is left without a report naming what is gone.
    world().destroy(walker);
    world().flushDestroyed();
    int before = int(journal.size());
    run(0.2);
    EXPECT_EQ(int(journal.size()), before);
    EXPECT_EQ(count("Bus exit ?"), 0);
}

TEST_F(Contacts, ScriptsMayDestroyObjectsInsideAContactCall) {
    ObjectId g = ground();
    log(g).onEnter = [](ContactLog& s, ObjectId other) { s.destroy(other); }; // the ground eats crates
    ObjectId a = crate("A", Vec3(-2, 1, 0));
    ObjectId b = crate("B", Vec3(2, 1, 0), true);
    // B also destroys itself when it lands, in the same batch as the ground's call.
    world().at(b).get<ContactLog>()->onEnter = [](ContactLog& s, ObjectId) { s.destroy(s.gameObject()); };
    ObjectId c = crate("C", Vec3(0, 6, 0));
    run(0.6);
    EXPECT_FALSE(world().get(a));
    EXPECT_FALSE(world().get(b));
    EXPECT_TRUE(world().get(c));
    EXPECT_EQ(physics->bodyCount(), 2u); // the ground and C
    run(2);
    EXPECT_FALSE(world().get(c)); // C lands later and goes the same way
    EXPECT_EQ(physics->bodyCount(), 1u);
}

// A slow frame takes several physics steps. An object that destroys itself when it hears of a trigger
// is gone for the rest of the frame: neither it nor the trigger hears of it again in the later steps.
TEST_F(Contacts, AnObjectThatLeavesOnATriggerReportHearsNothingMoreInTheSameFrame) {
    ObjectId zone = object("Zone", Vec3(0));
    box(zone, Vec3(4, 4, 4), true);
    log(zone);
    commit(zone);
    ObjectId visitor = object("Visitor", Vec3(0.5f, 0, 0));
    body(visitor, BodyKind::Kinematic);
    box(visitor, Vec3(1));
    log(visitor).onEnter = [](ContactLog& s, ObjectId) { s.destroy(s.gameObject()); };
    commit(visitor);
    engine.frame(4 * kStep); // four fixed steps in one frame
    EXPECT_FALSE(world().get(visitor));
    ASSERT_EQ(journal.size(), 2u) << ::testing::PrintToString(journal);
    EXPECT_EQ(count("Visitor enter Zone"), 1);
    EXPECT_EQ(int(std::count_if(journal.begin(), journal.end(),
                                [](const std::string& l) { return l.rfind("Zone enter ", 0) == 0; })),
              1)
        << "the zone heard of it once, in the step it came";
    engine.frame(4 * kStep);
    EXPECT_EQ(journal.size(), 2u) << "nor in the frames after";
}

} // namespace
} // namespace sky::test
