/*
 * Checks how fitShadowCascades places the shadow maps, using cameras built by hand and drawing
 * nothing. lens makes a view, the fit gives each cascade a light matrix, a far depth and a texel
 * size, and the tests push world points through those matrices into clip space. One test asks that
 * each slice of the view lands inside its map, the other that the maps keep to a texel grid and
 * keep their scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ShadowCascades.h"

namespace sky::test {
namespace {

CameraView lens(Vec3 position, float yawDegrees, float pitchDegrees, float aspect = 16.0f / 9.0f) {
    CameraView v;
    Quat q = quatFromYawPitchRoll(Vec3(yawDegrees, pitchDegrees, 0));
    v.position = position;
    v.forward = forwardOf(q);
    v.aspect = aspect;
    // The view matrix is the inverse of the camera's pose; sliceCorners inverts it again to get
    // the pose back.
    v.view = glm::inverse(glm::translate(Mat4(1.0f), position) * glm::mat4_cast(q));
    v.projection = glm::perspective(glm::radians(v.fieldOfView), aspect, v.nearPlane, v.farPlane);
    v.viewProjection = v.projection * v.view;
    return v;
}

// The corners of the view between two depths, in the world.
std::vector<Vec3> sliceCorners(const CameraView& v, float nearD, float farD) {
    std::vector<Vec3> out;
    Mat4 pose = glm::inverse(v.view);
    // Half the view's height and width at depth 1; multiplied by d they give the corners at that
    // depth.
    float ty = std::tan(glm::radians(v.fieldOfView) / 2), tx = ty * v.aspect;
    for (float d : {nearD, farD})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                out.push_back(Vec3(pose * Vec4(sx * tx * d, sy * ty * d, -d, 1)));
    return out;
}

const Vec3 kSun = glm::normalize(Vec3(-0.4f, -1.0f, -0.3f));
const int kMap = 2048;

TEST(ShadowCascades, EachMapCoversItsSliceOfTheView) {
    for (float yaw : {0.0f, 37.0f, 200.0f})
        for (float pitch : {-30.0f, 0.0f, 10.0f}) {
            CameraView v = lens(Vec3(12, 4, -7), yaw, pitch);
            ShadowSetup s = fitShadowCascades(v, kSun, kMap);
            float from = v.nearPlane;
            for (int c = 0; c < kCascades; ++c) {
                for (Vec3 p : sliceCorners(v, from, s.cascades[c].farDepth)) {
                    Vec4 clip = s.cascades[c].viewProjection * Vec4(p, 1);
                    EXPECT_LE(std::abs(clip.x), 1.0f)
                        << "cascade " << c << " yaw " << yaw << " pitch " << pitch;
                    EXPECT_LE(std::abs(clip.y), 1.0f);
                    EXPECT_LE(std::abs(clip.z), 1.0f);
                }
                // The next slice starts where this one ends, so the slices cover the view without
                // a gap.
                from = s.cascades[c].farDepth;
            }
            EXPECT_EQ(s.cascades[kCascades - 1].farDepth, kShadowDistance);
            EXPECT_LT(s.cascades[0].texelSize, s.cascades[1].texelSize) << "the near map is the sharp one";
        }
}

// Shadow edges must not crawl while the bus drives: the maps may only move by whole texels, and turning
// the camera must not change their scale.
TEST(ShadowCascades, MapsMoveInWholeTexelsAndKeepTheirScale) {
    Vec3 probe(3, 0, -20);
    ShadowSetup first = fitShadowCascades(lens(Vec3(0, 3, 0), 0, -10), kSun, kMap);
    for (Vec3 step : {Vec3(0.013f, 0, 0.2f), Vec3(1.37f, 0.1f, -2.9f), Vec3(-7.31f, 0, 4.05f)}) {
        ShadowSetup moved = fitShadowCascades(lens(Vec3(0, 3, 0) + step, 0, -10), kSun, kMap);
        for (int c = 0; c < kCascades; ++c) {
            Vec4 a = first.cascades[c].viewProjection * Vec4(probe, 1);
            Vec4 b = moved.cascades[c].viewProjection * Vec4(probe, 1);
            for (int axis = 0; axis < 2; ++axis) {
                // Clip space is 2 wide for kMap texels, so half the clip shift times 2048 is the
                // shift in texels: 0.001 gives 1.024, which is 0.024 off a whole texel and fails.
                float texels = (b[axis] - a[axis]) * 0.5f * float(kMap);
                EXPECT_NEAR(texels, std::round(texels), 0.02f) << "cascade " << c << " axis " << axis;
            }
        }
    }
    ShadowSetup turned = fitShadowCascades(lens(Vec3(0, 3, 0), 73, 5), kSun, kMap);
    for (int c = 0; c < kCascades; ++c)
        EXPECT_EQ(turned.cascades[c].texelSize, first.cascades[c].texelSize);
}

} // namespace
} // namespace sky::test
