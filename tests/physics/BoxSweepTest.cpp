#include "engine/physics/BoxSweep.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

// A 2 m cube moved 10 m along -z from the origin against a cube that stands ahead of it.
TEST(BoxSweep, MeetsTurnedBoxesExactlyAndMissesWhatStandsBeside) {
    const OrientedBox moving{Vec3(0), Quat(1, 0, 0, 0), Vec3(1)};
    const Vec3 move(0, 0, -10);
    const Quat turned = glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0));
    struct Case {
        const char* what;
        OrientedBox standing;
        float fraction; // below 0: never met
        Vec3 normal;
    };
    const Case cases[] = {
        {"face on", {Vec3(0, 0, -5), Quat(1, 0, 0, 0), Vec3(1)}, 0.3f, Vec3(0, 0, 1)},
        {"a corner first", {Vec3(0, 0, -5), turned, Vec3(1)}, (4 - std::sqrt(2.0f)) / 10, Vec3(0)},
        {"beside, its corner short of the way", {Vec3(2.5f, 0, -5), turned, Vec3(1)}, -1, Vec3(0)},
        // Its corner stands 0.11 m into the way: the moving box's corner meets its side.
        {"beside, its corner in the way",
         {Vec3(2.3f, 0, -5), turned, Vec3(1)},
         (5.3f - std::sqrt(2.0f)) / 10,
         glm::normalize(Vec3(-1, 0, 1))},
        {"behind", {Vec3(0, 0, 5), Quat(1, 0, 0, 0), Vec3(1)}, -1, Vec3(0)},
        {"out of reach", {Vec3(0, 0, -15), Quat(1, 0, 0, 0), Vec3(1)}, -1, Vec3(0)},
        {"overlapping from the start", {Vec3(0.5f, 0, 0.5f), turned, Vec3(1)}, 0, Vec3(0)},
        {"above", {Vec3(0, 2.5f, -5), Quat(1, 0, 0, 0), Vec3(1)}, -1, Vec3(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 normal(7);
        float t = sweepBox(moving, move, c.standing, normal);
        if (c.fraction < 0) {
            EXPECT_LT(t, 0);
            continue;
        }
        EXPECT_NEAR(t, c.fraction, 1e-4f);
        if (glm::dot(c.normal, c.normal) > 0) {
            EXPECT_NEAR(glm::dot(normal, c.normal), 1, 1e-4f);
        }
    }
}

} // namespace
} // namespace sky::test
