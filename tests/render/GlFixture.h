#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneBuilders.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiComponents.h"

namespace sky::test {

// A read-back frame with pixel helpers (channels 0..255).
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Vec3 at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return Vec3(p[0], p[1], p[2]);
    }
    Vec3 at(Vec2 p) const { return at(int(p.x), int(p.y)); }
};

inline float brightness(Vec3 c) {
    return (c.r + c.g + c.b) / 3;
}
inline float distance255(Vec3 a, Vec3 b) {
    return glm::length(a - b);
}
inline Vec3 to255(Vec3 c) {
    return c * 255.0f;
}

// Tests that draw real frames. They share one hidden GL 3.3 context and renderer and need a DISPLAY,
// which the Xvfb runner gives them.
class GlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    Renderer& renderer();
    // Lays out the UI for the size, draws, reads back; with SKYPORT_RENDER_SHOTS=<dir> also saves a PNG
    // named after the test.
    Frame render(const World& world, int width, int height, const char* shotSuffix = "");
};

// Scene pieces for the tests.
ObjectId addCamera(World& w, ObjectId parent, Vec3 eye, Vec3 target, float fov = 60);
ObjectId addEnvironment(World& w, ObjectId parent, const Environment& env);
// A canvas of 1920x1080 reference pixels.
ObjectId addCanvas(World& w);
// A UI element anchored and pivoted at `anchor` (0..1, y up), offset by `position` reference pixels.
ObjectId addUi(World& w, ObjectId parent, Vec2 anchor, Vec2 position, Vec2 size);

// Where a world point lands on the screen for the scene's camera (pixels, y down).
Vec2 project(const World& w, Vec3 point, int width, int height);

} // namespace sky::test
