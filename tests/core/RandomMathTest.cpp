/*
 * Checks the bounds and seeding of the integer random source and the angle conventions of the math
 * helpers, using fixed seeds and hand-picked angles.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace sky {
namespace {

TEST(Random, RangeExcludesTheUpperBoundAndCoversTheRest) {
    Random r(42);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        int v = r.range(240, 420);
        ASSERT_GE(v, 240);
        ASSERT_LT(v, 420);
        seen.insert(v);
    }
    // The range holds 420 - 240 = 180 values, so this passes only if each one from 240 to 419
    // turned up.
    EXPECT_EQ(seen.size(), 180u);
    EXPECT_EQ(r.range(5, 5), 5);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(r.range(5, 1), 5);
}

TEST(Random, SameSeedSameSequence) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.range(0, 1000);
        EXPECT_EQ(x, b.range(0, 1000));
        differs |= x != c.range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Math, YawPitchRollRoundTripsAndYawTurnsForward) {
    for (Vec3 ypr : {Vec3(30, 20, 10), Vec3(-120, 45, 0), Vec3(0, 0, 0), Vec3(179, -60, 89)}) {
        Vec3 back = yawPitchRollFromQuat(quatFromYawPitchRoll(ypr));
        EXPECT_NEAR(back.x, ypr.x, 1e-3);
        EXPECT_NEAR(back.y, ypr.y, 1e-3);
        EXPECT_NEAR(back.z, ypr.z, 1e-3);
    }
    // At yaw 0 forward is -Z, and a yaw of +90 turns it to -X.
    Vec3 f = forwardOf(quatFromYawPitchRoll(Vec3(90, 0, 0)));
    EXPECT_NEAR(f.x, -1, 1e-5);
    Vec3 look = forwardOf(lookRotation(Vec3(3, 0, 4)));
    // (3, 0, 4) has length 5, so the unit forward is (3/5, 0, 4/5).
    EXPECT_NEAR(look.x, 0.6, 1e-5);
    EXPECT_NEAR(look.z, 0.8, 1e-5);
}

} // namespace
} // namespace sky
