#include "engine/render/ScenePass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "engine/core/Assert.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Shaders.h"

namespace sky {

namespace {

// Light bounced off the ground is warmer and weaker than the sky's.
const Vec3 kGroundBounce(0.62f, 0.52f, 0.40f);

Vec3 sunLight(const Environment& env) {
    return glm::max(env.sunColor, Vec3(0.0f)) * std::max(env.sunIntensity, 0.0f);
}

} // namespace

ScenePass::~ScenePass() {
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &emptyVao_);
}

void ScenePass::create(int shadowMapSize, int shadowTaps) {
    shadowMapSize_ = shadowMapSize;
    shadowTaps_ = shadowTaps;
    meshes_.create();
    glGenBuffers(1, &instances_);
    glGenVertexArrays(1, &emptyVao_);
}

bool ScenePass::prepareShadowMap() {
    if (shadowMapTried_) return shadowMapReady_;
    shadowMapTried_ = true;
    std::string error;
    shadowMapReady_ = shadowMap_.create(shadowMapSize_, kCascades, error);
    if (!shadowMapReady_) std::fprintf(stderr, "skyport: %s; no shadows\n", error.c_str());
    return shadowMapReady_;
}

bool ScenePass::compile(int i, std::string& error) {
    if (i == kDepth) return depth_.build("shadow", shaders::shadowVertex(), shaders::shadowFragment(), error);
    if (i == kSky) return sky_.build("sky", shaders::skyVertex(), shaders::skyFragment(), error);
    int lamps = kLampCounts[i];
    std::string name = "mesh" + (lamps ? " with " + std::to_string(lamps) + " lamps" : std::string());
    return mesh_[i].build(name, shaders::meshVertex(shadowTaps_), shaders::meshFragment(shadowTaps_, lamps),
                          error);
}

bool ScenePass::ready(int i) {
    if (tried_[i]) return compiled_[i];
    tried_[i] = true;
    std::string error;
    compiled_[i] = compile(i, error);
    if (compiled_[i])
        lookUpUniforms(i);
    else
        std::fprintf(stderr, "skyport: %s\n", error.c_str());
    return compiled_[i];
}

bool ScenePass::compileNext() {
    for (int i = 0; i < kPrograms; ++i)
        if (!tried_[i]) {
            ready(i);
            return true;
        }
    return false;
}

int ScenePass::compiledCount() const {
    int n = 0;
    for (bool c : compiled_)
        n += c;
    return n;
}

int ScenePass::countFor(int lamps) {
    int c = 0;
    while (kLampCounts[c] < lamps)
        ++c;
    return c;
}

bool ScenePass::shareDraw(LampMask a, LampMask b) {
    if (a == b) return true;
    int both = countFor(std::popcount(a | b));
    return kLampCounts[both] < kMaxPointLights && both == countFor(std::popcount(a)) &&
           both == countFor(std::popcount(b));
}

int ScenePass::litFor(int lamps) {
    int c = countFor(lamps);
    // If it cannot be compiled, one for more lamps, the spare ones dark.
    for (; c < kMeshVariants; ++c)
        if (ready(c)) return c;
    return -1;
}

void ScenePass::lookUpUniforms(int i) {
    if (i == kSky) {
        su_ = {sky_.uniform("uForward"), sky_.uniform("uRight"), sky_.uniform("uUp"),
               sky_.uniform("uHorizon"), sky_.uniform("uTop"),   sky_.uniform("uToSun"),
               sky_.uniform("uSunColor")};
        return;
    }
    if (i == kDepth) {
        depthViewProjection_ = depth_.uniform("uViewProjection");
        depthKeepNormals_ = depth_.uniform("uKeepNormals");
        return;
    }
    const ShaderProgram& m = mesh_[i];
    mu_[i] = {m.uniform("uViewProjection"), m.uniform("uKeepNormals"),   m.uniform("uCameraPosition"),
              m.uniform("uCameraForward"),  m.uniform("uToSun"),         m.uniform("uSunColor"),
              m.uniform("uSkyAmbient"),     m.uniform("uGroundAmbient"), m.uniform("uFogColor"),
              m.uniform("uFogRange"),       m.uniform("uShadows"),       m.uniform("uShadowMap"),
              m.uniform("uShadowMatrix"),   m.uniform("uCascadeEnd"),    m.uniform("uCascadeTexel"),
              m.uniform("uShadowTexelUv"),  m.uniform("uLightPosition"), m.uniform("uLightColor"),
              m.uniform("uLightCount")};
}

void ScenePass::upload(const DrawPlan& plan) {
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(plan.instances.size() * sizeof(MeshInstance)),
                 plan.instances.data(), GL_STREAM_DRAW);
}

int ScenePass::drawRanges(const ShapeRanges& ranges, const ShaderProgram* program, GLint keepNormalsAt,
                          const int* order) {
    int calls = 0;
    for (int i = 0; i < kMeshSlots; ++i) {
        int s = order ? order[i] : i;
        if (ranges[s].count == 0) continue;
        if (program && keepNormalsAt >= 0) program->set(keepNormalsAt, meshes_.keepNormals(s) ? 1.0f : 0.0f);
        meshes_.draw(s, instances_, ranges[s].first, ranges[s].count);
        ++calls;
    }
    return calls;
}

int ScenePass::drawShadows(const DrawPlan& plan, const ShadowSetup& shadows) {
    if (!prepareShadowMap() || !ready(kDepth)) return 0;
    depth_.use();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE); // ground planes are one-sided, and both sides of a box keep thin walls solid
    glDisable(GL_BLEND);
    // Slope-scaled offset for surfaces the sun grazes; the receiver's normal offset does the rest.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    int calls = 0;
    for (int c = 0; c < kCascades; ++c) {
        shadowMap_.begin(c);
        depth_.set(depthViewProjection_, shadows.cascades[c].viewProjection);
        calls += drawRanges(plan.shadow[c], &depth_, depthKeepNormals_);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    return calls;
}

void ScenePass::setFrame(int v, const SceneSnapshot& scene, const ShadowSetup* shadows) {
    const Environment& env = scene.environment;
    const CameraView& cam = scene.camera;
    const ShaderProgram& mesh = mesh_[v];
    const MeshUniforms& mu = mu_[v];
    mesh.use();
    mesh.set(mu.viewProjection, cam.viewProjection);
    mesh.set(mu.cameraPosition, cam.position);
    mesh.set(mu.cameraForward, cam.forward);
    Vec3 travel = glm::length(env.sunDirection) > 1e-6f ? glm::normalize(env.sunDirection) : Vec3(0, -1, 0);
    mesh.set(mu.toSun, -travel);
    mesh.set(mu.sunColor, sunLight(env));
    // Light colours are amounts of light, used as given; surface, sky and fog colours are screen colours.
    Vec3 ambient = glm::max(env.ambient, Vec3(0.0f));
    mesh.set(mu.skyAmbient, ambient);
    mesh.set(mu.groundAmbient, ambient * kGroundBounce);
    mesh.set(mu.fogColor, toLinear(env.fogColor));
    float fogDepth = std::max(env.fogEnd - env.fogStart, 1e-3f);
    mesh.set(mu.fogRange, Vec2(1.0f / fogDepth, -env.fogStart / fogDepth));
    mesh.set(mu.shadows, shadows ? 1.0f : 0.0f);
    mesh.set(mu.shadowMap, 1);
    if (shadows) {
        // Clip space to texture space happens in the shader, so the matrices go as they are.
        Mat4 m[kCascades];
        for (int c = 0; c < kCascades; ++c)
            m[c] = shadows->cascades[c].viewProjection;
        glUniformMatrix4fv(mu.shadowMatrix, kCascades, GL_FALSE, &m[0][0][0]);
        mesh.set(mu.cascadeEnd, Vec2(shadows->cascades[0].farDepth, shadows->cascades[1].farDepth));
        mesh.set(mu.cascadeTexel, Vec2(shadows->cascades[0].texelSize, shadows->cascades[1].texelSize));
        mesh.set(mu.shadowTexelUv, 1.0f / float(shadowMap_.size()));
    }
}

void ScenePass::useLit(int v, const SceneSnapshot& scene, const ShadowSetup* shadows) {
    if (framed_[v]) {
        mesh_[v].use();
        return;
    }
    setFrame(v, scene, shadows);
    framed_[v] = true;
    lampsSet_[v] = ~LampMask(0); // none handed yet this frame
}

void ScenePass::setLamps(int v, const PickedLights& lights, LampMask mask) {
    if (mask == lampsSet_[v]) return;
    lampsSet_[v] = mask;
    int loops = kLampCounts[v];
    if (loops == 0) return;
    // A dark lamp has no colour and no falloff: it adds exactly zero to every pixel.
    Vec4 at[kMaxPointLights]{};
    Vec3 color[kMaxPointLights]{};
    int n = 0;
    for (int i = 0; i < lights.count; ++i) {
        if (!(mask & LampMask(1) << i)) continue;
        const LightSource& l = lights.lights[size_t(i)];
        float range = std::max(l.range, 1e-3f);
        at[n] = Vec4(l.position, 1.0f / (range * range));
        color[n++] = l.color;
    }
    SKY_ASSERT(n <= loops, "the program loops over every lamp it is handed");
    if (mu_[v].lightCount >= 0) mesh_[v].set(mu_[v].lightCount, n);
    glUniform4fv(mu_[v].lightPositions, loops, &at[0][0]);
    glUniform3fv(mu_[v].lightColors, loops, &color[0][0]);
}

int ScenePass::drawRun(const SceneSnapshot& scene, const ShadowSetup* shadows, const PickedLights& lights,
                       const LampRun& run) {
    int v = litFor(std::popcount(run.lamps));
    if (v < 0) return 0;
    useLit(v, scene, shadows);
    setLamps(v, lights, run.lamps);
    mesh_[v].set(mu_[v].keepNormals, meshes_.keepNormals(run.slot) ? 1.0f : 0.0f);
    meshes_.draw(run.slot, instances_, run.first, run.count);
    return 1;
}

int ScenePass::drawOpaque(const SceneSnapshot& scene, const DrawPlan& plan, const ShadowSetup* shadows,
                          const PickedLights& lights) {
    for (bool& f : framed_)
        f = false;
    prepareShadowMap();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowMap_.texture());
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // Each lit mesh is drawn by a program that loops over the lamps that reach it, or few more: one draw
    // for each slot and set of lamps (neighbouring sets that one program holds together merged), the draws
    // of one set together.
    runs_.clear();
    for (int s = 0; s < kMeshSlots; ++s) {
        const DrawRange& r = plan.opaque[s];
        for (int i = r.first; i < r.first + r.count; ++i) {
            LampMask m = plan.lamps[size_t(i)];
            if (i > r.first && shareDraw(runs_.back().lamps, m)) {
                runs_.back().lamps |= m;
                ++runs_.back().count;
            } else {
                runs_.push_back({m, s, i, 1});
            }
        }
    }
    std::stable_sort(runs_.begin(), runs_.end(),
                     [](const LampRun& a, const LampRun& b) { return a.lamps < b.lamps; });
    int calls = 0;
    for (const LampRun& run : runs_)
        calls += drawRun(scene, shadows, lights, run);
    if (int v = litFor(0); v >= 0) {
        useLit(v, scene, shadows);
        setLamps(v, lights, 0);
        calls += drawRanges(plan.opaqueUnlit, &mesh_[v], mu_[v].keepNormals);
    }
    // The blended meshes after this pass are lit by every picked lamp: with none by the program for none,
    // with any by the one for the most, so only those two are ever drawn blended (each program drawn both
    // ways holds the driver's memory twice). Glass covers few pixels.
    blended_ = litFor(lights.count > 0 ? kMaxPointLights : 0);
    if (blended_ >= 0) {
        useLit(blended_, scene, shadows);
        setLamps(blended_, lights, (LampMask(1) << lights.count) - 1);
    }
    return calls;
}

int ScenePass::drawSky(const SceneSnapshot& scene) {
    const CameraView& cam = scene.camera;
    const Environment& env = scene.environment;
    if (!ready(kSky)) return 0;
    Mat4 pose = glm::inverse(cam.view);
    float tanY = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
    sky_.use();
    sky_.set(su_.forward, Vec3(-pose[2]));
    sky_.set(su_.right, Vec3(pose[0]) * tanY * cam.aspect);
    sky_.set(su_.up, Vec3(pose[1]) * tanY);
    sky_.set(su_.horizon, toLinear(env.skyHorizon));
    sky_.set(su_.top, toLinear(env.skyTop));
    Vec3 travel = glm::length(env.sunDirection) > 1e-6f ? glm::normalize(env.sunDirection) : Vec3(0, -1, 0);
    sky_.set(su_.toSun, -travel);
    sky_.set(su_.sunColor, sunLight(env));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6 * shaders::kSkyColumns * shaders::kSkyRows);
    glDepthMask(GL_TRUE);
    return 1;
}

int ScenePass::drawBlended(const DrawPlan& plan) {
    // drawOpaque has picked and set up this program, or found that none can be compiled.
    if (blended_ < 0) return 0;
    mesh_[blended_].use();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The frame's alpha stays opaque so a saved screenshot has no holes where glass is.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    int calls =
        drawRanges(plan.blended, &mesh_[blended_], mu_[blended_].keepNormals, plan.blendedOrder.data());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return calls;
}

} // namespace sky
