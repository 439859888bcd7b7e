#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/Frustum.h"
#include "engine/render/Gl.h"
#include "engine/render/WarmUpScene.h"

namespace sky {

namespace {

constexpr float kLightFocusAhead = 10; // metres

bool contextIsEnough(std::string& error) {
    int version = glVersionTimesTen();
    bool ok = glIsDesktop() ? version >= 33 : version >= 30;
    if (!ok) error = "the OpenGL context is too old (need 3.3 core or ES 3.0)";
    return ok;
}

// Mesa's CPU rasterisers and the CPU fallback of browsers: every pixel of shading costs CPU time.
bool softwareRenderer() {
    std::string n = glRendererName();
    for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader", "swrast", "Software"})
        if (n.find(cpu) != std::string::npos) return true;
    return false;
}

constexpr int kLowShadowMapSize = 1024;

// Lets the driver drop what it keeps for compiling (a software renderer: its built-in function library,
// some megabytes); a later build makes it again. A desktop context below 4.1 has the call only with the
// extension that brought it.
void releaseShaderCompiler() {
#ifndef __EMSCRIPTEN__
    if (epoxy_is_desktop_gl() && epoxy_gl_version() < 41 &&
        !epoxy_has_gl_extension("GL_ARB_ES2_compatibility"))
        return;
#endif
    glReleaseShaderCompiler();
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
    quality_ = desc.quality != Quality::Auto ? desc.quality
               : softwareRenderer()          ? Quality::Low
                                             : Quality::High;
    bool low = quality_ == Quality::Low;
    int shadowMapSize =
        std::max(low ? std::min(desc.shadowMapSize, kLowShadowMapSize) : desc.shadowMapSize, 256);
    scene_.create(shadowMapSize, low ? 1 : 9);
    if (!ui_.create(atlas_, error)) return false;
    atlas_.releasePixels();
    target_.create(low ? 0 : desc.msaaSamples, desc.windowSized);
    timePasses_ = desc.timePasses;
    return true;
}

void GlRenderer::mark(RenderPass pass) {
    if (!timePasses_) return;
    glFinish();
    auto now = std::chrono::steady_clock::now();
    stats_.passMs[int(pass)] += std::chrono::duration<float, std::milli>(now - lastMark_).count();
    lastMark_ = now;
}

const ShadowSetup* GlRenderer::prepareScene(const World& world, Vec2 viewport) {
    collectScene(world, viewport.x / std::max(viewport.y, 1.0f), snapshot_);
    const Environment& env = snapshot_.environment;
    // Made for any scene, so the passes always read the same kind of texture for them.
    bool mapsReady = scene_.prepareShadowMap();
    bool shadows = mapsReady && snapshot_.hasCamera && env.shadows && env.sunIntensity > 0;
    if (shadows) shadowSetup_ = fitShadowCascades(snapshot_.camera, env.sunDirection, scene_.shadowMapSize());
    // Lights are judged from a little ahead of the camera, where the picture is, not behind it.
    const CameraView& cam = snapshot_.camera;
    lightPicker_.pick(snapshot_.lights, cam.position + cam.forward * kLightFocusAhead, lights_);
    lights_.keepVisible(Frustum(cam.viewProjection));
    planner_.plan(snapshot_, shadows ? &shadowSetup_ : nullptr, plan_, &lights_);
    scene_.upload(plan_);
    return shadows ? &shadowSetup_ : nullptr;
}

bool GlRenderer::beginTarget(Vec2 viewport, bool uiOnly) {
    std::string error;
    int w = int(viewport.x), h = int(viewport.y);
    if (!(uiOnly ? target_.beginUiOnly(w, h, error) : target_.beginScene(w, h, error))) {
        if (error != lastError_)
            std::fprintf(stderr, "skyport: %s\n", error.c_str()); // once, not every frame
        lastError_ = error;
        return false;
    }
    lastError_.clear();
    return true;
}

bool GlRenderer::drawScene(const World& world, Vec2 viewport) {
    const ShadowSetup* shadows = prepareScene(world, viewport);
    mark(RenderPass::Prepare);
    if (shadows) stats_.drawCalls += scene_.drawShadows(plan_, *shadows);
    mark(RenderPass::Shadows);
    stats_.shadowMeshes = plan_.shadowInstances;
    stats_.pointLights = lights_.count;
    if (!beginTarget(viewport)) return false;
    Vec3 clear = snapshot_.environment.fogColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glDepthMask(GL_TRUE);
    // With a camera the sky covers every pixel nothing else does, so only depth needs clearing.
    glClear(snapshot_.hasCamera ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mark(RenderPass::Clear);
    if (snapshot_.hasCamera) stats_.drawCalls += scene_.drawOpaque(snapshot_, plan_, shadows, lights_);
    mark(RenderPass::Opaque);
    stats_.drawCalls += scene_.drawSky(snapshot_); // behind what is drawn, so hidden pixels cost nothing
    mark(RenderPass::Sky);
    if (snapshot_.hasCamera) stats_.drawCalls += scene_.drawBlended(plan_);
    mark(RenderPass::Blended);
    for (int s = 0; s < kMeshSlots; ++s)
        stats_.meshesDrawn += plan_.opaque[s].count + plan_.opaqueUnlit[s].count + plan_.blended[s].count;
    return true;
}

void GlRenderer::warmUp(Vec2 viewport) {
    constexpr int kScenes = 2; // in sunlight (see ScenePass::compileNext), with and without a lamp
    if (framesRendered_ == 0 || warmUpStep_ >= kScenes + 1) return;
    if (warmUpStep_ == 0) {
        ++warmUpStep_;
        std::string error;
        if (!ui_.bakeIcons(error)) std::fprintf(stderr, "skyport: %s\n", error.c_str());
        // The icons' program drawn once where a frame of UI alone draws, which the frame then covers.
        if (ui_.iconsBaked() && beginTarget(viewport, true))
            ui_.draw(batch_, viewport, UiPass::Program::WithIcons);
        return;
    }
    // One program a frame, then the scenes that use them.
    if (scene_.compileNext()) return;
    int step = warmUpStep_++;
    // Drawn where the frame goes, which the frame then covers: the same target, so the same states.
    World scene;
    buildWarmUpScene(scene, true, step % 2 == 1);
    if (drawScene(scene, viewport)) {
        // And what a frame does after its scene, which a frame of UI alone does differently: the copies,
        // and the UI (the last frame's) drawn into the plain buffer rather than the window.
        target_.beginOverlay();
        ui_.draw(batch_, viewport, UiPass::Program::WithoutIcons);
        ui_.draw(batch_, viewport, UiPass::Program::WithIcons);
        target_.present();
    }
    // Every program is built by the last step: the compiler's own tables can go. Released any earlier, the
    // driver would build them again for the programs still to come.
    if (warmUpStep_ == kScenes + 1) releaseShaderCompiler();
}

void GlRenderer::render(const World& world, const UiLayout& layout, Vec2 viewport) {
    stats_ = {};
    if (viewport.x < 1 || viewport.y < 1) return;
    warmUp(viewport);
    stats_ = {};
    ++framesRendered_;
    if (timePasses_) {
        glFinish();
        lastMark_ = std::chrono::steady_clock::now();
    }
    batch_.build(world, layout, atlas_);
    mark(RenderPass::Ui); // the batch is the UI's work
    // Behind a backdrop that fills the screen nothing of the 3D scene would show: a menu draws none.
    if (batch_.coversScreen(viewport)) {
        if (!beginTarget(viewport, true)) return;
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        if (!drawScene(world, viewport)) return;
        target_.beginOverlay();
    }
    mark(RenderPass::Resolve);
    stats_.uiQuads = batch_.quadCount();
    stats_.drawCalls += ui_.draw(batch_, viewport);
    stats_.scenePrograms = scene_.compiledCount();
    stats_.uiPrograms = ui_.programsBuilt();
    mark(RenderPass::Ui);
    target_.present();
    mark(RenderPass::Copy);
}

std::vector<uint8_t> GlRenderer::readPixels(Vec2 viewport) {
    return target_.read(int(viewport.x), int(viewport.y));
}

} // namespace sky
