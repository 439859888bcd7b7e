#include <gtest/gtest.h>

#include "tests/vehicle/BusScene.h"

namespace sky::test {
namespace {

using RaycastTest = BusScene;

// A ray from the bus's middle backwards: the camera's ray.
TEST_F(RaycastTest, FindsTheFirstSolidLookingThroughTheSkippedBodyAndTriggers) {
    ground();
    makeBus();
    ObjectId back = wall(Vec3(0, 2, 12), Vec3(10, 4, 0.5f));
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
    RayHit fromBehind = physics->raycast(Vec3(0, 2, 11), Vec3(0, 2, -20), {});
    ASSERT_TRUE(fromBehind.hit);
    EXPECT_EQ(fromBehind.object, bus) << "a dynamic body is hit too";
    EXPECT_NEAR(fromBehind.distance, 6, 0.05f);
    EXPECT_FALSE(physics->raycast(Vec3(0, 2, 11), Vec3(0, 2, 6.5f), {}).hit) << "triggers are looked through";
    EXPECT_FALSE(physics->raycast(from, from, bus).hit);
    EXPECT_FALSE(physics->raycast(Vec3(NAN), to, bus).hit);
    EXPECT_EQ(engine.service<PhysicsQuery>(), physics.get());
}

} // namespace
} // namespace sky::test
