#include "engine/render/ShadowCascades.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace sky {

namespace {

// Casters between the sun and the covered sphere (a tall tower outside the view) still throw shadows
// into it.
constexpr float kCasterReach = 250;

struct Sphere {
    float centerDepth;
    float radius;
};

// The smallest sphere around the view slice [nearD, farD], centred on the view axis.
Sphere sliceSphere(const CameraView& cam, float nearD, float farD) {
    float tanY = std::tan(glm::radians(cam.fieldOfView) * 0.5f), tanX = tanY * cam.aspect;
    float k2 = tanX * tanX + tanY * tanY;
    float c = 0.5f * (farD + nearD) * (1 + k2);
    if (c > farD) return {farD, farD * std::sqrt(k2)};
    float r = std::sqrt((farD - c) * (farD - c) + farD * farD * k2);
    return {c, r};
}

Mat4 lightView(Vec3 travel) {
    Vec3 up = std::abs(travel.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    return glm::lookAt(Vec3(0.0f), travel, up);
}

} // namespace

ShadowSetup fitShadowCascades(const CameraView& cam, Vec3 sunDirection, int mapSize) {
    ShadowSetup s;
    Vec3 travel = glm::length(sunDirection) > 1e-6f ? glm::normalize(sunDirection) : Vec3(0, -1, 0);
    s.toSun = -travel;
    Mat4 view = lightView(travel);
    float splits[kCascades + 1] = {cam.nearPlane, std::min(kNearCascadeEnd, cam.farPlane),
                                   std::min(kShadowDistance, cam.farPlane)};
    for (int i = 0; i < kCascades; ++i) {
        Sphere sp = sliceSphere(cam, splits[i], std::max(splits[i + 1], splits[i] + 0.1f));
        float r = std::ceil(sp.radius * 4.0f) / 4.0f; // a fixed size for a given lens, free of float noise
        r += 4 * r / float(mapSize);                  // room for the snap below: the sphere stays inside
        float texel = 2 * r / float(mapSize);
        Vec3 centre = Vec3(view * Vec4(cam.position + cam.forward * sp.centerDepth, 1));
        centre.x = std::floor(centre.x / texel) * texel;
        centre.y = std::floor(centre.y / texel) * texel;
        Mat4 proj = glm::ortho(centre.x - r, centre.x + r, centre.y - r, centre.y + r,
                               -centre.z - r - kCasterReach, -centre.z + r);
        s.cascades[i] = {proj * view, texel, splits[i + 1]};
    }
    return s;
}

} // namespace sky
