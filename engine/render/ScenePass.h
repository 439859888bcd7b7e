#pragma once
#include <iterator>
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

    // `shadowTaps`: lookups per shadowed pixel, 1 or 9. Compiles no program: each draw compiles the ones
    // it needs when it first needs them, and compileNext() lets frames with time to spare do it before.
    void create(int shadowMapSize, int shadowTaps);
    // Makes the shadow maps the first time it is called (at high quality tens of megabytes, which a
    // software renderer clears: the first frame to draw a scene calls it, not a start-up screen's); false,
    // said once, when they cannot be drawn into, and the scenes then draw without shadows.
    bool prepareShadowMap();
    // Compiles one program no draw has needed yet; false when every one has been compiled (or tried).
    // Each program built costs a software renderer about a megabyte of its memory, so there are few.
    bool compileNext();
    int compiledCount() const; // programs built so far
    int shadowMapSize() const { return shadowMapSize_; }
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
            shadowTexelUv, lightPositions, lightColors, lightCount;
    };
    struct SkyUniforms {
        GLint forward, right, up, horizon, top, toSun, sunColor;
    };
    int drawRanges(const ShapeRanges& ranges, const ShaderProgram* program, GLint keepNormalsAt,
                   const int* order = nullptr);
    // The counts of lamps the lit programs loop over: a draw gets the least that holds the lamps reaching
    // its meshes, the spare ones dark; the last loops over as many as it is handed. A count known when
    // compiling unrolls the loop, where a loop over a count handed at draw time costs a software renderer
    // dearly for each pixel: six covers level 20's big meshes, which all of its six lamps reach. Each program
    // costs its driver about a megabyte, so there are few (one for up to three as well held 1.2 MB more for
    // little gain). All have the sun's shadow code, which a frame without shadows turns off.
    static constexpr int kLampCounts[] = {0, 6, kMaxPointLights};
    static constexpr int kMeshVariants = int(std::size(kLampCounts));
    // The lit programs by their count's place in kLampCounts, then these.
    static constexpr int kDepth = kMeshVariants, kSky = kMeshVariants + 1, kPrograms = kMeshVariants + 2;
    // Program `i` compiled, on its first call; false when it cannot be (said once on standard error),
    // and what would draw with it is left out.
    bool ready(int i);
    bool compile(int i, std::string& error);
    void lookUpUniforms(int i);
    // The place in kLampCounts of the least count that holds `lamps` lamps.
    static int countFor(int lamps);
    // Whether meshes reached by lamps `a` and those reached by `b` can share one draw with the lamps of
    // both: a program of a fixed count holds them all, the one each would get alone, so no pixel loops
    // over more lamps than it would have (a lamp that does not reach a mesh adds exactly nothing to it).
    static bool shareDraw(LampMask a, LampMask b);
    // The lit program for `lamps` lamps to draw with, or -1 when none can be compiled.
    int litFor(int lamps);
    // Uses one of the lit programs, setting the frame's camera, sun, fog and shadow maps on it the first
    // time in the frame.
    void useLit(int variant, const SceneSnapshot& scene, const ShadowSetup* shadows);
    void setFrame(int variant, const SceneSnapshot& scene, const ShadowSetup* shadows);
    // Hands the program in use the picked lights in `mask`, in their order, and dark lamps that add
    // nothing to fill the rest of the lamps it loops over.
    void setLamps(int variant, const PickedLights& lights, LampMask mask);

    // One draw of lit meshes: instances of one slot reached by the same lamps.
    struct LampRun {
        LampMask lamps;
        int slot, first, count;
    };

    int drawRun(const SceneSnapshot& scene, const ShadowSetup* shadows, const PickedLights& lights,
                const LampRun& run);

    MeshLibrary meshes_;
    ShadowMap shadowMap_;
    int shadowMapSize_ = 0;
    bool shadowMapTried_ = false, shadowMapReady_ = false;
    // The lit programs, looping over each of kLampCounts lamps. The frame's opaque pass sets up the one for
    // the blended pass too.
    ShaderProgram mesh_[kMeshVariants], depth_, sky_;
    MeshUniforms mu_[kMeshVariants]{};
    bool framed_[kMeshVariants]{};       // frame uniforms set this frame
    LampMask lampsSet_[kMeshVariants]{}; // the lamps the program holds
    std::vector<LampRun> runs_;
    int blended_ = 0;
    SkyUniforms su_{};
    GLint depthViewProjection_ = -1, depthKeepNormals_ = -1;
    GLuint instances_ = 0, emptyVao_ = 0;
    int shadowTaps_ = 1;
    bool tried_[kPrograms]{}, compiled_[kPrograms]{};
};

} // namespace sky
