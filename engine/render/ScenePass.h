#pragma once
#include <string>
#include <vector>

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

    // `shadowTaps`: lookups per shadowed pixel, 1 or 9.
    bool create(int shadowMapSize, int shadowTaps, std::string& error);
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
            shadowTexelUv, lightPositions, lightColors;
    };
    struct SkyUniforms {
        GLint forward, right, up, horizon, top, toSun, sunColor;
    };
    int drawRanges(const ShapeRanges& ranges, const ShaderProgram* program, GLint keepNormalsAt,
                   const int* order = nullptr);
    void lookUpUniforms();
    // Uses one of the lit programs, setting the frame's camera, sun, fog and shadow maps on it the first
    // time in the frame.
    int useLit(int shadowed, int lamps, const SceneSnapshot& scene, const ShadowSetup* shadows);
    void setFrame(int variant, const SceneSnapshot& scene, const ShadowSetup* shadows);
    // Hands the program in use the picked lights in `mask`, in their order; as many as it loops over.
    void setLamps(int variant, const PickedLights& lights, LampMask mask);
    static constexpr int kLampVariants = kMaxPointLights + 1;
    static constexpr int kMeshVariants = 2 * kLampVariants;
    static int variant(int shadowed, int lamps) { return shadowed * kLampVariants + lamps; }

    // One draw of lit meshes: instances of one slot reached by the same lamps.
    struct LampRun {
        LampMask lamps;
        int slot, first, count;
    };

    MeshLibrary meshes_;
    ShadowMap shadowMap_;
    // The lit programs, by variant(): with or without the sun's shadow code, looping over 0 to
    // kMaxPointLights lamps. The frame's opaque pass sets up the one for the blended pass too.
    ShaderProgram mesh_[kMeshVariants], depth_, sky_;
    MeshUniforms mu_[kMeshVariants]{};
    bool framed_[kMeshVariants]{};       // frame uniforms set this frame
    LampMask lampsSet_[kMeshVariants]{}; // the lamps the program holds
    std::vector<LampRun> runs_;
    int blended_ = 0;
    SkyUniforms su_{};
    GLint depthViewProjection_ = -1, depthKeepNormals_ = -1;
    GLuint instances_ = 0, emptyVao_ = 0;
};

} // namespace sky
