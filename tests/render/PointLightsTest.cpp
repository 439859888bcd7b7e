#include <gtest/gtest.h>

#include <map>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/PointLights.h"

namespace sky::test {
namespace {

LightSource light(Vec3 at, float range = 6) {
    return {at, Vec3(1, 0.8f, 0.5f), range};
}

std::map<int, float> fades(const PickedLights& p) {
    std::map<int, float> out;
    for (int i = 0; i < p.count; ++i)
        out[p.source[size_t(i)]] = p.fade[size_t(i)];
    return out;
}

TEST(LightPicker, TakesTheNearestAndFadesTheLastBeforeTheOneLeftOut) {
    // Lamps every 5 m along a street, the focus at the first one.
    std::vector<LightSource> lights;
    for (int i = 0; i < 20; ++i)
        lights.push_back(light(Vec3(5.0f * float(i), 5, 0)));
    LightPicker picker;
    PickedLights p;
    picker.pick(lights, Vec3(0, 5, 0), p);
    std::map<int, float> f = fades(p);
    ASSERT_EQ(p.count, kMaxPointLights);
    for (int i = 0; i < kMaxPointLights; ++i)
        ASSERT_TRUE(f.count(i)) << "lamp " << i << " is among the nearest";
    EXPECT_FLOAT_EQ(f[0], 1);
    EXPECT_FLOAT_EQ(f[6], 1) << "10 m short of the first lamp left out";
    EXPECT_FLOAT_EQ(f[7], 5 / LightPicker::kFadeMetres) << "5 m short of it";
    for (int i = 0; i < p.count; ++i)
        EXPECT_FLOAT_EQ(p.lights[size_t(i)].color.r, p.fade[size_t(i)]) << "the fade is in the colour";

    // At lamp 9, lamps 5 and 13 tie for the last place: neither shows, as the one left out would not.
    picker.pick(lights, Vec3(45, 5, 0), p);
    f = fades(p);
    EXPECT_EQ(p.count, kMaxPointLights - 1);
    EXPECT_FALSE(f.count(5) || f.count(13));
    EXPECT_FLOAT_EQ(f[6], 5 / LightPicker::kFadeMetres);
}

TEST(LightPicker, AWideLightFartherAwayCanMatterMoreThanASmallNearOne) {
    std::vector<LightSource> lights = {light(Vec3(3, 0, 0), 1), light(Vec3(20, 0, 0), 30)};
    LightPicker picker;
    PickedLights p;
    picker.pick(lights, Vec3(0), p, 1);
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.source[0], 1) << "the focus is inside the wide light's reach";
}

TEST(LightPicker, FewLightsShineFullyAndDarkOnesAreSkipped) {
    std::vector<LightSource> lights = {
        light(Vec3(500, 0, 0)), light(Vec3(1, 0, 0)), {Vec3(0), Vec3(0.0f), 5}, light(Vec3(0), 0)};
    LightPicker picker;
    PickedLights p;
    picker.pick(lights, Vec3(0), p);
    std::map<int, float> f = fades(p);
    EXPECT_EQ(f, (std::map<int, float>{{0, 1.0f}, {1, 1.0f}})) << "no light is left out, so none fades";
    picker.pick(lights, Vec3(0), p, 0);
    EXPECT_EQ(p.count, 0);
    picker.pick({}, Vec3(0), p);
    EXPECT_EQ(p.count, 0);
}

TEST(LightPicker, LightsThatReachNothingInViewAreDropped) {
    // Looking down -z from the origin, 90 degrees wide, out to 100 m.
    Mat4 viewProjection = glm::perspective(glm::radians(90.0f), 1.0f, 0.5f, 100.0f);
    std::vector<LightSource> lights = {light(Vec3(0, 0, -20)), light(Vec3(0, 0, 8), 6),
                                       light(Vec3(0, 0, 5), 6), light(Vec3(40, 0, -10), 6)};
    LightPicker picker;
    PickedLights p;
    picker.pick(lights, Vec3(0), p);
    ASSERT_EQ(p.count, 4);
    p.keepVisible(Frustum(viewProjection));
    std::map<int, float> f = fades(p);
    EXPECT_EQ(f, (std::map<int, float>{{0, 1.0f}, {2, 1.0f}})) << "ahead, and behind but reaching in front";
}

// Driving through a town of 200 lamps: from one small step to the next no light jumps in strength,
// however the set of picked lights changes.
TEST(LightPicker, NoLightPopsAsTheFocusMoves) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-150, 150), range(5, 14);
    std::vector<LightSource> lights;
    for (int i = 0; i < 200; ++i)
        lights.push_back(light(Vec3(across(random), 5, across(random)), range(random)));
    LightPicker picker;
    PickedLights p;
    std::map<int, float> before;
    Vec3 last(0.0f);
    int changes = 0;
    for (int s = 0; s <= 6000; ++s) {
        Vec3 focus(-150 + 0.05f * float(s), 1, 20 * std::sin(float(s) * 0.002f));
        float step = glm::length(focus - last);
        last = focus;
        picker.pick(lights, focus, p);
        std::map<int, float> now = fades(p);
        ASSERT_LE(p.count, kMaxPointLights);
        if (s > 0) {
            std::map<int, float> all = before;
            all.insert(now.begin(), now.end());
            for (auto& [i, unused] : all) {
                float a = before.count(i) ? before[i] : 0, b = now.count(i) ? now[i] : 0;
                // A fade follows two gaps, the light's and the cutoff's, each moving by at most the step.
                ASSERT_LE(std::abs(a - b), 2 * step / LightPicker::kFadeMetres + 1e-4f)
                    << "light " << i << " at step " << s;
                changes += (a == 0) != (b == 0);
            }
        }
        before = now;
    }
    EXPECT_GT(changes, 20) << "the drive goes past many lamps";
}

} // namespace
} // namespace sky::test
