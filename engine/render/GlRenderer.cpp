#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/Frustum.h"

namespace sky {

namespace {

constexpr float kLightFocusAhead = 10; // metres

bool contextIsEnough(std::string& error) {
    int version = epoxy_gl_version();
    bool ok = epoxy_is_desktop_gl() ? version >= 33 : version >= 30;
    if (!ok) error = "the OpenGL context is too old (need 3.3 core or ES 3.0)";
    return ok;
}

} // namespace

std::unique_ptr<Renderer> Renderer::create(const Desc& desc, std::string& error) {
    auto r = std::make_unique<GlRenderer>();
    if (!r->create(desc, error)) return nullptr;
    return r;
}

bool GlRenderer::create(const Desc& desc, std::string& error) {
    if (!contextIsEnough(error)) return false;
    if (!atlas_.build(desc.fontRegular, desc.fontBold, error, desc.glyphCache, desc.glyphAtlasPrebuilt))
        return false;
    if (!scene_.create(std::max(desc.shadowMapSize, 256), error) || !ui_.create(atlas_, error)) return false;
    target_.create(desc.msaaSamples);
    return true;
}

const ShadowSetup* GlRenderer::prepareScene(const World& world, Vec2 viewport) {
    collectScene(world, viewport.x / std::max(viewport.y, 1.0f), snapshot_);
    const Environment& env = snapshot_.environment;
    bool shadows = snapshot_.hasCamera && env.shadows && env.sunIntensity > 0;
    if (shadows) shadowSetup_ = fitShadowCascades(snapshot_.camera, env.sunDirection, scene_.shadowMapSize());
    planner_.plan(snapshot_, shadows ? &shadowSetup_ : nullptr, plan_);
    // Lights are judged from a little ahead of the camera, where the picture is, not behind it.
    const CameraView& cam = snapshot_.camera;
    lightPicker_.pick(snapshot_.lights, cam.position + cam.forward * kLightFocusAhead, lights_);
    lights_.keepVisible(Frustum(cam.viewProjection));
    scene_.upload(plan_);
    return shadows ? &shadowSetup_ : nullptr;
}

bool GlRenderer::drawScene(const World& world, Vec2 viewport) {
    const ShadowSetup* shadows = prepareScene(world, viewport);
    if (shadows) stats_.drawCalls += scene_.drawShadows(plan_, *shadows);
    stats_.shadowMeshes = plan_.shadowInstances;
    stats_.pointLights = lights_.count;
    std::string error;
    if (!target_.beginScene(int(viewport.x), int(viewport.y), error)) {
        if (error != lastError_)
            std::fprintf(stderr, "skyport: %s\n", error.c_str()); // once, not every frame
        lastError_ = error;
        return false;
    }
    lastError_.clear();
    Vec3 clear = snapshot_.environment.fogColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (snapshot_.hasCamera) stats_.drawCalls += scene_.drawOpaque(snapshot_, plan_, shadows, lights_);
    stats_.drawCalls += scene_.drawSky(snapshot_); // behind what is drawn, so hidden pixels cost nothing
    if (snapshot_.hasCamera) stats_.drawCalls += scene_.drawBlended(plan_);
    for (int s = 0; s < kShapeCount; ++s)
        stats_.meshesDrawn += plan_.opaque[s].count + plan_.blended[s].count;
    return true;
}

void GlRenderer::render(const World& world, const UiLayout& layout, Vec2 viewport) {
    stats_ = {};
    if (viewport.x < 1 || viewport.y < 1) return;
    if (!drawScene(world, viewport)) return;
    target_.beginOverlay();
    batch_.build(world, layout, atlas_);
    stats_.uiQuads = batch_.quadCount();
    stats_.drawCalls += ui_.draw(batch_, viewport);
    target_.present();
}

std::vector<uint8_t> GlRenderer::readPixels(Vec2 viewport) {
    return target_.read(int(viewport.x), int(viewport.y));
}

} // namespace sky
