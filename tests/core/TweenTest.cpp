/*
 * Checks how move tweens place an object over time: which axes they write, where they start and
 * land, and how delay, easing, replacement and a stopped clock affect them. The fixture offsets a
 * parent by 100 on X so that local and world targets differ. Its tests hand a descriptor to the
 * tween engine with the current game time as the start, step whole frames and read the position
 * back. The landing tests use turned parents, where converting a world target to a local one costs
 * rounding.
 */
#include <gtest/gtest.h>

#include "Probe.h"

namespace sky::test {
namespace {

struct TweenFixture : ::testing::Test {
    Engine engine;
    // Bound to the engine's world, so the engine has to be declared above it.
    World& w = engine.world();
    ObjectId parent, obj;
    void SetUp() override {
        parent = w.create("Parent");
        obj = w.create("Obj", parent);
        w.setLocalPosition(parent, Vec3(100, 0, 0));
        w.setLocalPosition(obj, Vec3(1, 2, 3));
        w.commit(parent);
    }
    uint32_t tween(MoveTweenDesc d) {
        // The descriptor is a copy, so a test can reuse its own; whatever target it held is
        // replaced here.
        d.target = obj;
        return engine.tweens().move(d, engine.clock().time);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kFrame);
    }
    Vec3 local() const { return w.get(obj)->localPosition(); }
};

TEST_F(TweenFixture, LinearToMovesOnlyNamedAxesAndLandsExactly) {
    MoveTweenDesc d;
    d.axes = AxisX | AxisZ;
    // The 99 belongs to Y, which the axes leave out, so it must not show up in the result.
    d.values = Vec3(7, 99, -5.3f);
    d.local = true;
    d.duration = 1;
    tween(d);
    frames(30);
    // Halfway, X is 1 + (7 - 1) / 2 = 4 and Z is 3 + (-5.3 - 3) / 2 = -1.15.
    EXPECT_NEAR(local().x, 4, 1e-4);
    EXPECT_NEAR(local().z, -1.15, 1e-4);
    EXPECT_EQ(local().y, 2) << "an axis that is not named keeps its value";
    frames(30);
    EXPECT_EQ(local(), Vec3(7, 2, -5.3f)) << "lands exactly, in single precision";
    EXPECT_EQ(engine.tweens().size(), 0u);
}

TEST_F(TweenFixture, WorldTargetsGoThroughTheParent) {
    MoveTweenDesc d;
    d.axes = AxisX;
    // The local flag is left unset, so 150 is a world position; under a parent at 100 it comes out
    // as local 50.
    d.values = Vec3(150, 0, 0);
    d.duration = 0.5;
    tween(d);
    frames(30);
    EXPECT_FLOAT_EQ(w.worldPosition(obj).x, 150);
    EXPECT_FLOAT_EQ(local().x, 50);
}

TEST_F(TweenFixture, FromPlacesAtOnceEvenWithDelayThenReturns) {
    MoveTweenDesc d;
    d.axes = AxisY;
    d.values = Vec3(0, -2000, 0);
    d.local = true;
    d.duration = 0.5;
    d.delay = 1;
    d.direction = TweenDirection::From;
    tween(d);
    EXPECT_EQ(local().y, -2000) << "placed when requested";
    // 59 frames stay just short of the 1 s delay. The 31 that follow make 90 frames, or 1.5 s,
    // which is the delay plus the 0.5 s duration.
    frames(59);
    EXPECT_EQ(local().y, -2000) << "still waiting out the delay";
    frames(31);
    EXPECT_EQ(local(), Vec3(1, 2, 3)) << "back where it stood at the request";
}

TEST_F(TweenFixture, SpringOvershootsThenSettlesExactly) {
    MoveTweenDesc d;
    d.axes = AxisX;
    d.values = Vec3(11, 0, 0);
    d.local = true;
    d.duration = 1;
    d.ease = Ease::Spring;
    tween(d);
    float most = 0;
    // Stops one frame short of the full second, so the peak and the settling are measured before
    // the exact landing can hide them.
    for (int i = 0; i < 59; ++i) {
        engine.frame(kFrame);
        most = std::max(most, local().x);
    }
    EXPECT_GT(most, 11.2f) << "overshoots";
    EXPECT_NEAR(local().x, 11, 0.05) << "has settled near the end";
    engine.frame(kFrame);
    EXPECT_EQ(local().x, 11);
    EXPECT_EQ(TweenEngine::ease(Ease::Spring, 0), 0);
    EXPECT_EQ(TweenEngine::ease(Ease::Spring, 1), 1);
}

TEST_F(TweenFixture, NewTweenStopsTheRunningOneAndStartsFromWhereItIs) {
    MoveTweenDesc first;
    first.axes = AxisX;
    first.values = Vec3(61, 0, 0);
    first.local = true;
    first.duration = 1;
    tween(first);
    frames(30); // x = 31
    // The copy keeps the local flag and the other settings; only axes, values and duration change.
    MoveTweenDesc second = first;
    second.axes = AxisZ;
    second.values = Vec3(0, 0, 13);
    second.duration = 0.5;
    tween(second);
    frames(60);
    // The first tween covers 60 units in 60 frames, one unit a frame, so one frame past 31 gives
    // 32. It stops although the second names a different axis.
    EXPECT_NEAR(local().x, 32, 1e-3) << "the first stopped one frame after the second was asked for";
    EXPECT_EQ(local().z, 13);
}

TEST_F(TweenFixture, DelayedTweenTakesOverWhenItBeginsAndEndingOneLandsFirst) {
    MoveTweenDesc a;
    a.axes = AxisX;
    a.values = Vec3(5, 0, 0);
    a.local = true;
    a.duration = 0.5;
    tween(a);
    MoveTweenDesc b;
    b.axes = AxisX;
    b.values = Vec3(9, 0, 0);
    b.local = true;
    b.duration = 0.5;
    b.delay = 0.5; // begins on the very frame the first ends
    tween(b);
    frames(30);
    // At 0.5 s both tweens want the same axis. The first must write its end value before the
    // second reads its start, or the second would set out from short of 5.
    EXPECT_EQ(local().x, 5) << "the ending tween landed and the new one started from there";
    frames(30);
    EXPECT_EQ(local().x, 9);
}

TEST_F(TweenFixture, TimeScaleZeroFreezesTweens) {
    MoveTweenDesc d;
    d.axes = AxisX;
    d.values = Vec3(10, 0, 0);
    d.local = true;
    tween(d);
    frames(10);
    float x = local().x;
    // With a time scale of zero the frames go on but game time stands still, and the tween must
    // follow game time.
    engine.clock().timeScale = 0;
    frames(100);
    EXPECT_EQ(local().x, x);
}

} // namespace
} // namespace sky::test

namespace sky::test {
namespace {

// The screens compare positions for exact equality (a camera stepping to a viewpoint), so a world-space
// tween under a turned and scaled parent must land on its target to the bit.
TEST(TweenLanding, WorldTargetsUnderATurnedScaledParentAreMetExactly) {
    Engine engine;
    World& w = engine.world();
    ObjectId parent = w.create("Rig");
    ObjectId cam = w.create("Cam", parent);
    ObjectId spot = w.create("Spot", parent);
    w.setLocalPosition(parent, Vec3(12.3f, -4.1f, 77.7f));
    w.setLocalRotation(parent, quatFromYawPitchRoll(Vec3(37, 11, -5)));
    w.setLocalScale(parent, Vec3(1.7f, 0.9f, 2.3f));
    w.commit(parent);
    Random r(7);
    int exact = 0, trials = 200;
    for (int i = 0; i < trials; ++i) {
        // Dividing by 97, 89 and 83 gives fractions that mostly have no exact binary form, so
        // rounding in the trip through the parent would show.
        Vec3 local(float(r.range(-5000, 5000)) / 97.0f, float(r.range(-5000, 5000)) / 89.0f,
                   float(r.range(-5000, 5000)) / 83.0f);
        w.setLocalPosition(spot, local);
        // The target is read back from a sibling under the same rig, so it is a world position
        // that a child of this rig can take.
        Vec3 target = w.worldPosition(spot);
        MoveTweenDesc d;
        d.target = cam;
        d.values = target;
        d.duration = 0.1;
        engine.tweens().move(d, engine.clock().time);
        // Eight frames are about 0.133 s, enough for the 0.1 s tween to be over.
        for (int f = 0; f < 8; ++f)
            engine.frame(kFrame);
        // The comparison adds 1 for a bitwise equal result and 0 otherwise, with no tolerance.
        exact += w.worldPosition(cam) == target;
    }
    EXPECT_EQ(exact, trials);
    // The exact place holds only while nothing moves: the rig moving on carries the camera with it.
    Vec3 before = w.worldPosition(cam);
    w.setLocalPosition(parent, w.at(parent).localPosition() + Vec3(10, 0, 0));
    EXPECT_NEAR(glm::distance(w.worldPosition(cam), before + Vec3(10, 0, 0)), 0, 1e-3);
}

// A tween a frame late still lands on its target, so no value shows it; only its end does. Thirty frames
// of 1/60 s add up to a hair either side of 0.5 s, and a half-second tween is over on the thirtieth.
TEST(TweenLanding, AHalfSecondTweenUnderATurnedParentIsGoneOnFrameThirty) {
    Engine engine;
    World& w = engine.world();
    ObjectId parent = w.create("Rig");
    ObjectId obj = w.create("Obj", parent);
    w.setLocalPosition(parent, Vec3(4, 1, -9));
    w.setLocalRotation(parent, quatFromYawPitchRoll(Vec3(63, 0, 0)));
    w.commit(parent);
    MoveTweenDesc d;
    d.target = obj;
    d.axes = AxisX | AxisZ;
    d.values = Vec3(20, 0, -30);
    d.duration = 0.5;
    engine.tweens().move(d, engine.clock().time);
    int gone = -1;
    // The bound of 40 ends the loop even if the tween never does; gone then stays -1 and the check
    // fails.
    for (int f = 1; f <= 40 && gone < 0; ++f) {
        engine.frame(kFrame);
        if (!engine.tweens().moving(obj)) gone = f;
    }
    EXPECT_EQ(gone, 30);
    EXPECT_EQ(engine.tweens().size(), 0u);
    EXPECT_EQ(w.worldPosition(obj).x, 20.0f);
    EXPECT_EQ(w.worldPosition(obj).z, -30.0f);
}

} // namespace
} // namespace sky::test
