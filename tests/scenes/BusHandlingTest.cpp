#include <sstream>

#include "SceneFixture.h"

namespace sky::test {
namespace {

// Every bus of the scene, thrown into a full-lock turn from a standstill with the throttle down and
// then swung from lock to lock, stays on its wheels: a player cannot tip one over.
struct BusHandlingTest : SceneFixture, ::testing::WithParamInterface<int> {};

Vec3 parse(const std::string& s) {
    std::istringstream in(s);
    Vec3 v(NAN);
    in >> v.x >> v.y >> v.z;
    return v;
}

TEST_P(BusHandlingTest, NeverTipsInAHardTurnAtSpeed) {
    std::string bus = "Bus" + std::to_string(GetParam());
    play(2, GetParam()); // no help page on level 2
    ASSERT_EQ(run("active " + bus), "yes");
    // The open apron, clear of the aircraft.
    ASSERT_EQ(run("place " + bus + " 75 0 -275 0"), "ok");
    float worst = 0, fastest = 0;
    auto watch = [&](const char* drive, int seconds) {
        ASSERT_EQ(run(drive), "ok");
        for (int i = 0; i < seconds * 10; ++i) {
            frames(6);
            Vec3 ypr = parse(run("rot " + bus));
            worst = std::max({worst, std::abs(ypr.y), std::abs(ypr.z)});
            fastest = std::max(fastest, std::stof(run("speed " + bus)));
        }
    };
    watch("drive 1 1 0", 8);
    watch("drive 1 -1 0", 2);
    watch("drive 1 1 0", 2);
    EXPECT_GT(fastest, 25) << "it was going";
    EXPECT_LT(worst, 20) << "pitch and roll stay small";
}

INSTANTIATE_TEST_SUITE_P(EveryBus, BusHandlingTest, ::testing::Range(1, 7));

} // namespace
} // namespace sky::test
