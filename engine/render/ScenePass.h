#pragma once
#include <string>

#include "engine/render/DrawPlan.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/PointLights.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShadowMap.h"

namespace sky {

// The 3D part of a frame: shadow maps, lit meshes, the sky behind them and blended meshes on top.
// Each draw function returns the number of draw calls it made.
class ScenePass {
  public:
    ScenePass() = default;
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;
    ~ScenePass();

    // `shadowTaps`: lookups per shadowed pixel, 1 or 9. Compiles no program: each draw compiles the ones
    // it needs when it first needs them, and compileNext() lets frames with time to spare do it before.
    bool create(int shadowMapSize, int shadowTaps, std::string& error);
    // Compiles one program no draw has needed yet among those a scene in sunlight draws with; false when
    // every one of them has been compiled (or tried). The programs without the sun's shadow wait for a
    // scene that has none: each program built costs a software renderer over a megabyte of its memory,
    // and every scene of the game has the sun's shadows.
    bool compileNext();
    int compiledCount() const; // programs built so far
    int shadowMapSize() const { return shadowMap_.size(); }
    void upload(const DrawPlan& plan);
    int drawShadows(const DrawPlan& plan, const ShadowSetup& shadows);
    // `shadows` null: this frame has no sun shadow. The lights also light the blended meshes after it.
    int drawOpaque(const SceneSnapshot& scene, const DrawPlan& plan, const ShadowSetup* shadows,
                   const PickedLights& lights);
    int drawSky(const SceneSnapshot& scene);
    int drawBlended(const DrawPlan& plan);

  private:
    struct MeshUniforms {
        GLint viewProjection, keepNormals, cameraPosition, cameraForward, toSun, sunColor, skyAmbient,
            groundAmbient, fogColor, fogRange, shadows, shadowMap, shadowMatrix, cascadeEnd, cascadeTexel,
            shadowTexelUv, lightCount, lightPositions, lightColors;
    };
    struct SkyUniforms {
        GLint forward, right, up, horizon, top, toSun, sunColor;
    };
    int drawRanges(const ShapeRanges& ranges, const ShaderProgram* program, GLint keepNormalsAt,
                   const int* order = nullptr);
    // The lit programs by variant(), then these.
    static constexpr int kMeshVariants = 4, kDepth = kMeshVariants, kSky = kMeshVariants + 1,
                         kPrograms = kMeshVariants + 2;
    // Program `i` compiled, on its first call; false when it cannot be (said once on standard error),
    // and what would draw with it is left out.
    bool ready(int i);
    bool compile(int i, std::string& error);
    void lookUpUniforms(int i);
    // Sets the frame's camera, sun, fog, lamps and shadow maps on one of the lit programs and uses it.
    void setFrame(int variant, const SceneSnapshot& scene, const ShadowSetup* shadows,
                  const PickedLights& lights);
    static int variant(int shadowed, bool lamps) { return shadowed * 2 + (lamps ? 1 : 0); }

    MeshLibrary meshes_;
    ShadowMap shadowMap_;
    // The lit programs, by variant(): with or without the sun's shadow code, with or without the lamps'
    // loop. The frame's opaque pass picks the one for the blended pass too.
    ShaderProgram mesh_[kMeshVariants], depth_, sky_;
    MeshUniforms mu_[kMeshVariants]{};
    int blended_ = 0;
    SkyUniforms su_{};
    GLint depthViewProjection_ = -1, depthKeepNormals_ = -1;
    GLuint instances_ = 0, emptyVao_ = 0;
    int shadowTaps_ = 1;
    bool tried_[kPrograms]{}, compiled_[kPrograms]{};
};

} // namespace sky
