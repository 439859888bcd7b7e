#pragma once
#include <array>
#include <vector>

#include "engine/render/MeshData.h"
#include "engine/render/Occluders.h"
#include "engine/render/PointLights.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/ShadowCascades.h"

namespace sky {

struct DrawRange {
    int first = 0, count = 0; // in DrawPlan::instances
};
using ShapeRanges = std::array<DrawRange, kMeshSlots>; // by mesh slot

// Every instance the frame draws, in one array, grouped so each pass draws each shape with one call, or
// for the lit meshes one call for each set of lamps that reach them.
struct DrawPlan {
    std::vector<MeshInstance> instances;
    std::vector<LampMask> lamps;               // for each instance, the picked lamps that reach it
    std::array<ShapeRanges, kCascades> shadow; // casters touching each shadow map, in low detail
    // Grouped by the lamps that reach them (ascending mask), each group near to far, so hidden pixels are
    // rejected early.
    ShapeRanges opaque;
    ShapeRanges opaqueUnlit;                    // the same, for what none of the frame's lamps reaches
    ShapeRanges blended;                        // far to near
    std::array<int, kMeshSlots> blendedOrder{}; // slots by their farthest blended instance, far first
    int shadowInstances = 0;
    int hidden = 0; // in the view but wholly behind a big box, so not drawn
};

// Culls and sorts the snapshot's meshes into a DrawPlan, choosing the low-detail mesh where its missing
// detail would be less than a pixel or so, and leaving out what lies wholly behind a big box (Occluders).
// Keeps its scratch space between frames.
class DrawPlanner {
  public:
    // `shadows` null: no shadow maps this frame. With `lights`, each lit instance gets the list of those
    // that reach it, and opaque meshes out of reach of all of them go to opaqueUnlit, which is drawn
    // without the lamps' loop: per draw, not per pixel, so even a software renderer skips it. Without
    // `lights`, every mesh is drawn as lit by no lamp.
    void plan(const SceneSnapshot& scene, const ShadowSetup* shadows, DrawPlan& out,
              const PickedLights* lights = nullptr);

  private:
    struct Entry {
        float key;
        int item;
        LampMask lamps;
    };
    // Moves the bucketed entries into `out`, sorted by key, one range per shape.
    void emit(const SceneSnapshot& scene, ShapeRanges& ranges, DrawPlan& out);
    std::array<std::vector<Entry>, kMeshSlots> buckets_;
    std::vector<int> casters_; // items that cast a shadow
    std::vector<int> unlit_;   // opaque items no lamp reaches
    Occluders occluders_;
};

} // namespace sky
