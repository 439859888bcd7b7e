#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <random>

#include "engine/render/DrawPlan.h"
#include "engine/render/Occluders.h"

namespace sky::test {
namespace {

CameraView lookAt(Vec3 eye, Vec3 target) {
    CameraView v;
    v.position = eye;
    v.forward = glm::normalize(target - eye);
    v.aspect = 16.0f / 9.0f;
    v.view = glm::lookAt(eye, target, Vec3(0, 1, 0));
    v.projection = glm::perspective(glm::radians(v.fieldOfView), v.aspect, v.nearPlane, v.farPlane);
    v.viewProjection = v.projection * v.view;
    return v;
}

SceneItem box(Vec3 at, Vec3 size, float yawDegrees = 0, Shape shape = Shape::Box, float radius = 0) {
    SceneItem it;
    it.instance.model = glm::rotate(glm::translate(Mat4(1.0f), at), glm::radians(yawDegrees), Vec3(0, 1, 0));
    it.instance.sizeRadius = Vec4(size, radius);
    it.instance.color = Vec4(0.5f, 0.5f, 0.5f, 1);
    it.center = at;
    it.radius = 0.5f * glm::length(size);
    it.shape = shape;
    it.caster = true;
    it.blended = false;
    return it;
}

SceneSnapshot sceneOf(CameraView cam, std::vector<SceneItem> items) {
    SceneSnapshot s;
    s.hasCamera = true;
    s.camera = cam;
    s.items = std::move(items);
    return s;
}

// A tower 16 m square and 36 m tall, at the origin; a window on its north face (toward -z).
const SceneItem kTower = box(Vec3(0, 18, 0), Vec3(16, 36, 16));
const Vec3 kWindow(-3.2f, 12.6f, -8.03f);
const float kWindowRadius = 1.15f;

TEST(Occluders, HideOnlyWhatLiesWhollyBehindABox) {
    struct Case {
        const char* what;
        Vec3 eye, center;
        float radius;
        bool hidden;
    };
    const Case cases[] = {
        {"a window on the far face, seen from behind", Vec3(5, 2, 60), kWindow, kWindowRadius, true},
        {"the same window seen from its side of the tower", Vec3(5, 2, -60), kWindow, kWindowRadius, false},
        {"seen from the far corner: three faces in sight", Vec3(40, 50, 40), Vec3(-6, 10, -6), 1.0f, true},
        {"peeking out past the tower's edge", Vec3(0, 2, 60), Vec3(-12, 10, -20), 1.0f, false},
        {"behind, but above the roof's line", Vec3(0, 2, 60), Vec3(0, 60, -20), 1.0f, false},
        {"in front of the tower", Vec3(0, 2, 60), Vec3(0, 2, 20), 1.0f, false},
        {"far behind, small in the tower's shadow", Vec3(0, 2, 60), Vec3(2, 10, -80), 2.0f, true},
        {"the same on the other side of due north", Vec3(0, 2, 60), Vec3(-2, 10, -80), 2.0f, true},
        {"behind it, the eye high above", Vec3(0, 120, 20), Vec3(0, 4, -14), 1.0f, true},
    };
    for (const Case& c : cases) {
        Occluders o;
        o.build(sceneOf(lookAt(c.eye, Vec3(0, 10, 0)), {kTower}));
        ASSERT_EQ(o.count(), 1) << c.what;
        EXPECT_EQ(o.hides(c.center, c.radius), c.hidden) << c.what;
    }
}

TEST(Occluders, NoneWhereTheBoxCouldNotBeDrawnWhole) {
    // The eye inside the box (the driver's seat in the bus body), the box cut by the near plane, a box too
    // thin to count and glass: nothing behind them is hidden.
    SceneItem glass = kTower;
    glass.blended = true;
    SceneItem sign = box(Vec3(0, 18, 0), Vec3(16, 36, 0.5f));
    sign.instance.sizeRadius = Vec4(0.5f, 36, 0.5f, 0); // a post
    struct Case {
        const char* what;
        Vec3 eye;
        SceneItem item;
    };
    const Case cases[] = {
        {"the eye inside", Vec3(0, 2, 0), kTower},
        {"cut by the near plane", Vec3(0, 2, 8.1f), kTower},
        {"thin", Vec3(0, 2, 60), sign},
        {"glass", Vec3(0, 2, 60), glass},
    };
    for (const Case& c : cases) {
        Occluders o;
        o.build(sceneOf(lookAt(c.eye, Vec3(0, 2, -30)), {c.item}));
        EXPECT_FALSE(o.hides(Vec3(0, 2, -30), 0.5f)) << c.what;
    }
    // A frame without a camera after one with: the last frame's boxes are gone.
    Occluders o;
    o.build(sceneOf(lookAt(Vec3(0, 2, 60), Vec3(0, 10, 0)), {kTower}));
    ASSERT_TRUE(o.hides(Vec3(0, 2, -30), 0.5f));
    SceneSnapshot none = sceneOf(lookAt(Vec3(0, 2, 60), Vec3(0, 10, 0)), {kTower});
    none.hasCamera = false;
    o.build(none);
    EXPECT_EQ(o.count(), 0);
    EXPECT_FALSE(o.hides(Vec3(0, 2, -30), 0.5f));
    // A mesh or a box at no number (a broken transform) hides nothing and is hidden by nothing.
    float nan = std::nanf("");
    EXPECT_FALSE(o.hides(Vec3(nan), 0.5f));
    o.build(sceneOf(lookAt(Vec3(0, 2, 60), Vec3(0, 10, 0)), {kTower, box(Vec3(nan), Vec3(16, 36, 16))}));
    EXPECT_FALSE(o.hides(Vec3(nan), 0.5f));
    EXPECT_TRUE(o.hides(Vec3(0, 2, -30), 0.5f));
}

// Whether the segment from `eye` to `p` passes through the box of half-extents `half` placed by `model`.
bool segmentHitsBox(Vec3 eye, Vec3 p, const Mat4& model, Vec3 half) {
    Mat4 inv = glm::inverse(model);
    Vec3 a = Vec3(inv * Vec4(eye, 1)), b = Vec3(inv * Vec4(p, 1));
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        float d = b[k] - a[k];
        if (std::abs(d) < 1e-9f) {
            if (std::abs(a[k]) > half[k]) return false;
            continue;
        }
        float u = (-half[k] - a[k]) / d, v = (half[k] - a[k]) / d;
        t0 = std::max(t0, std::min(u, v));
        t1 = std::min(t1, std::max(u, v));
    }
    return t0 <= t1;
}

TEST(Occluders, WhatTheyHideNoRayFromTheEyeReaches) {
    // Random boxes (turned, rounded, stretched) and spheres: every point of a sphere called hidden lies
    // behind the box's solid part, and enough are called hidden for the check to mean something.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    int hidden = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Vec3 size(4 + 10 * std::abs(u(rng)), 4 + 20 * std::abs(u(rng)), 4 + 10 * std::abs(u(rng)));
        bool rounded = trial % 2 == 1;
        float radius = rounded ? 0.5f : 0;
        SceneItem b =
            box(Vec3(0, size.y / 2, 0), size, 180 * u(rng), rounded ? Shape::RoundedBox : Shape::Box, radius);
        Vec3 eye(40 * u(rng), 2 + 20 * std::abs(u(rng)), 40 * u(rng));
        if (glm::length(Vec3(eye.x, 0, eye.z)) < 15) continue;
        Occluders o;
        o.build(sceneOf(lookAt(eye, b.center), {b}));
        if (o.count() == 0) continue;
        Vec3 half = size * 0.5f - Vec3(radius);
        for (int s = 0; s < 20; ++s) {
            Vec3 center = b.center + (b.center - eye) * (0.2f + 1.5f * std::abs(u(rng))) +
                          Vec3(u(rng), u(rng), u(rng)) * 8.0f;
            float r = 0.2f + 2 * std::abs(u(rng));
            if (!o.hides(center, r)) continue;
            ++hidden;
            for (int k = 0; k < 26; ++k) {
                Vec3 d(float(k % 3) - 1, float(k / 3 % 3) - 1, float(k / 9) - 1);
                if (k == 13) d = Vec3(0.0f);
                Vec3 p = center + (glm::length(d) > 0 ? glm::normalize(d) * r : d);
                ASSERT_TRUE(segmentHitsBox(eye, p, b.instance.model, half))
                    << "trial " << trial << " sample " << s << " point " << k;
            }
        }
    }
    EXPECT_GT(hidden, 200);
}

TEST(Occluders, ThePlanLeavesOutWhatATowerHides) {
    // Seen from behind the tower, its north windows are not drawn; from in front they are.
    SceneItem window = box(kWindow, Vec3(1.76f, 1.5f, 0.1f));
    DrawPlanner planner;
    DrawPlan plan;
    planner.plan(sceneOf(lookAt(Vec3(5, 2, 60), Vec3(0, 10, 0)), {kTower, window}), nullptr, plan);
    EXPECT_EQ(plan.hidden, 1);
    EXPECT_EQ(plan.instances.size(), 1u);
    planner.plan(sceneOf(lookAt(Vec3(5, 2, -60), Vec3(0, 10, 0)), {kTower, window}), nullptr, plan);
    EXPECT_EQ(plan.hidden, 0);
    EXPECT_EQ(plan.instances.size(), 2u);
}

} // namespace
} // namespace sky::test
