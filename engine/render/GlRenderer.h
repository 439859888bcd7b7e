#pragma once
#include <chrono>

#include "engine/render/DrawPlan.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScenePass.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/UiBatch.h"
#include "engine/render/UiPass.h"

namespace sky {

// The OpenGL 3.3 core / ES 3.0 renderer: puts a frame together from its passes.
class GlRenderer final : public Renderer {
  public:
    bool create(const Desc& desc, std::string& error);
    void render(const World& world, const UiLayout& layout, Vec2 viewport) override;
    std::vector<uint8_t> readPixels(Vec2 viewport) override;
    const RenderStats& stats() const override { return stats_; }
    Quality quality() const override { return quality_; }

  private:
    // Reads the world and sorts it into batches; returns the shadow setup, or null for no shadows.
    const ShadowSetup* prepareScene(const World& world, Vec2 viewport);
    // Binds the frame's buffers (`uiOnly`: for the UI alone); false (said once) when the frame cannot be
    // drawn at this size.
    bool beginTarget(Vec2 viewport, bool uiOnly = false);
    // False when the frame cannot be drawn at this size.
    bool drawScene(const World& world, Vec2 viewport);
    // With pass timing on: waits for the GPU and books the time since the last mark to `pass`.
    void mark(RenderPass pass);
    // In each frame after the first, until all are done, one step that a later scene would otherwise take
    // in its first frame: the icon bake with the UI program that reads the icons, drawn once; the scene
    // programs one by one, then a small scene drawn unseen without and with shadows, each with a point
    // light and without, which has a software renderer compile its shaders for the states the passes use.
    void warmUp(Vec2 viewport);

    FontAtlas atlas_;
    ScenePass scene_;
    UiPass ui_;
    RenderTarget target_;
    SceneSnapshot snapshot_;
    DrawPlanner planner_;
    DrawPlan plan_;
    LightPicker lightPicker_;
    PickedLights lights_;
    ShadowSetup shadowSetup_;
    UiBatch batch_;
    RenderStats stats_;
    std::string lastError_; // reported once until it changes
    Quality quality_ = Quality::High;
    bool timePasses_ = false;
    int framesRendered_ = 0;
    int warmUpStep_ = 0;
    std::chrono::steady_clock::time_point lastMark_;
};

} // namespace sky
