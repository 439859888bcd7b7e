/*
 * Checks the physics world's ray and box queries in scenes whose distances can be worked out by
 * hand. Both scenes are committed and stepped before they are queried. The ray looks through
 * triggers, while the box cast selects by tag and meets a tagged trigger like a solid; both accept
 * a body to skip. A hit names the object with the collider and the object with the body, which
 * differ when the collider sits on a child. Casts without length, size or finite coordinates must
 * report no hit.
 */
#include <gtest/gtest.h>

#include "tests/vehicle/BusScene.h"

namespace sky::test {
namespace {

using RaycastTest = BusScene;

// A ray from the bus's middle backwards: the camera's ray.
TEST_F(RaycastTest, FindsTheFirstSolidLookingThroughTheSkippedBodyAndTriggers) {
    ground();
    makeBus();
    // Its near face is at 12 - 0.25 = 11.75, the distance expected below.
    ObjectId back = wall(Vec3(0, 2, 12), Vec3(10, 4, 0.5f));
    // Covers z = 7 to 11, between the bus's rear face at z = 5 and the wall.
    ObjectId zone = object("Zone", Vec3(0, 2, 9));
    box(zone, Vec3(4)).trigger = true;
    world().commit(zone);
    ObjectId body = world().childByName(bus, "WheelFL");
    drive(0.5, {});
    Vec3 from(0, 2, 0), to(0, 2, 20);
    RayHit h = physics->raycast(from, to, bus);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.object, back);
    EXPECT_EQ(h.body, back);
    EXPECT_NEAR(h.distance, 11.75f, 0.02f);
    EXPECT_NEAR(h.normal.z, -1, 1e-3f);
    EXPECT_TRUE(physics->raycast(from, to, body).hit) << "a child without a collider skips nothing";
    RayHit self = physics->raycast(from, to, {});
    ASSERT_TRUE(self.hit) << "nothing skipped: the ray starts inside the bus, so it meets the wall";
    // Starts in front of the wall and heads for the bus: from z = 11 to the rear face at z = 5 is
    // 6 m.
    RayHit fromBehind = physics->raycast(Vec3(0, 2, 11), Vec3(0, 2, -20), {});
    ASSERT_TRUE(fromBehind.hit);
    EXPECT_EQ(fromBehind.object, bus) << "a dynamic body is hit too";
    EXPECT_NEAR(fromBehind.distance, 6, 0.05f);
    // Crosses the zone but ends 1.5 m short of the bus, so the trigger is all it could meet.
    EXPECT_FALSE(physics->raycast(Vec3(0, 2, 11), Vec3(0, 2, 6.5f), {}).hit) << "triggers are looked through";
    EXPECT_FALSE(physics->raycast(from, from, bus).hit);
    EXPECT_FALSE(physics->raycast(Vec3(NAN), to, bus).hit);
    EXPECT_EQ(engine.service<PhysicsQuery>(), physics.get());
}

// A car's look ahead: a box swept along -z, meeting only what carries one of the tags asked for.
TEST_F(RaycastTest, ABoxCastMeetsOnlyTaggedBodiesTriggersIncluded) {
    ground();
    // Tag and trigger flag are set before the commit, as in the fixture's own helpers.
    auto tagged = [&](const char* name, Vec3 at, Vec3 size, const char* tag, bool trigger) {
        ObjectId id = object(name, at);
        world().setTag(id, tag);
        box(id, size).trigger = trigger;
        world().commit(id);
        return id;
    };
    tagged("Stop", Vec3(0, 1, -5), Vec3(4), "Untagged", true);
    tagged("Wall", Vec3(0, 1, -8), Vec3(6, 2, 0.5f), "Untagged", false);
    // Off the middle line: a ray along it misses the walker, a box as wide as a car does not.
    ObjectId walker = tagged("Walker", Vec3(0.7f, 1, -12), Vec3(0.6f, 1.8f, 0.6f), "human", true);
    // A car's body stands on its street's centre line, its collider on a child in the lane.
    ObjectId car = object("CarA", Vec3(-2, 0, -20));
    world().setTag(car, "aicar");
    static_cast<Rigidbody&>(world().attach(car, std::make_unique<Rigidbody>())).kind = BodyKind::Kinematic;
    // The offset of 2 cancels the parent's x of -2, so the collider is centred on the cast's line.
    // Its near face is at z = -20 + 2.1 = -17.9.
    ObjectId carBody = object("Car", Vec3(2, 0, 0), car);
    box(carBody, Vec3(1.8f, 1.6f, 4.2f), Vec3(0, 0.85f, 0));
    world().commit(car);
    for (int i = 0; i < 2; ++i)
        engine.frame(1.0 / 60);

    // The box is given by half extents, so this one is 1.8 m wide and its leading face starts at z
    // = -0.05.
    const Vec3 from(0, 1, 0), to(0, 1, -40), half(0.9f, 0.5f, 0.05f);
    const Quat level(1, 0, 0, 0);
    const std::string_view people[] = {"human", "aicar"}, cars[] = {"aicar"}, none[] = {"Player"};
    RayHit h = physics->boxCast(from, to, half, level, {}, people);
    ASSERT_TRUE(h.hit) << "untagged triggers and solids are looked through";
    EXPECT_EQ(h.object, walker) << "a tagged trigger is met";
    // The distance is how far the box travels before touching: the walker's near face at 11.7,
    // less the half depth 0.05.
    EXPECT_NEAR(h.distance, 11.65f, 0.05f);
    // The walker covers x = 0.4 to 1.0, out of reach of a half width of 0.1 but not of 0.9.
    EXPECT_EQ(physics->boxCast(from, to, Vec3(0.1f, 0.5f, 0.05f), level, {}, people).object, carBody)
        << "a narrow box passes beside the walker";
    h = physics->boxCast(from, to, half, level, {}, cars);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.object, carBody);
    EXPECT_EQ(h.body, car) << "the tag of the object that carries the body counts";
    // 17.9 to the collider's near face, less the half depth 0.05.
    EXPECT_NEAR(h.distance, 17.85f, 0.05f);
    EXPECT_FALSE(physics->boxCast(from, to, half, level, car, cars).hit) << "the skipped body";
    EXPECT_FALSE(physics->boxCast(from, to, half, level, carBody, cars).hit)
        << "skipped through its collider";
    EXPECT_FALSE(physics->boxCast(from, to, half, level, {}, none).hit);
    // The cast ends at z = -15, before the car's near face.
    EXPECT_FALSE(physics->boxCast(from, Vec3(0, 1, -15), half, level, {}, cars).hit) << "out of reach";
    EXPECT_FALSE(physics->boxCast(from, from, half, level, {}, cars).hit);
    EXPECT_FALSE(physics->boxCast(from, to, Vec3(0), level, {}, cars).hit);
    EXPECT_FALSE(physics->boxCast(Vec3(NAN), to, half, level, {}, cars).hit);
}

} // namespace
} // namespace sky::test
