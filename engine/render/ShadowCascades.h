#pragma once
#include <array>

#include "engine/render/SceneSnapshot.h"

namespace sky {

// The sun's shadow is split in two maps: a sharp one near the camera and a coarser one out to
// kShadowDistance. Each map covers a sphere around its slice of the view, so turning the camera never
// changes its size, and its centre moves in whole texels, so shadow edges do not crawl while driving.
inline constexpr int kCascades = 2;
inline constexpr float kShadowDistance = 150;
inline constexpr float kNearCascadeEnd = 30;

struct ShadowCascade {
    Mat4 viewProjection{1.0f}; // world to the map's clip space
    float texelSize = 0;       // metres per shadow-map texel
    float farDepth = 0;        // view depth where this cascade ends
};

struct ShadowSetup {
    std::array<ShadowCascade, kCascades> cascades;
    Vec3 toSun{0, 1, 0};
};

ShadowSetup fitShadowCascades(const CameraView& camera, Vec3 sunDirection, int mapSize);

} // namespace sky
