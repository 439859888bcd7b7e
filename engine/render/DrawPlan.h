#pragma once
#include <array>
#include <vector>

#include "engine/render/MeshData.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/ShadowCascades.h"

namespace sky {

struct DrawRange {
    int first = 0, count = 0; // in DrawPlan::instances
};
using ShapeRanges = std::array<DrawRange, kShapeCount>;

// Every instance the frame draws, in one array, grouped so each pass draws each shape with one call.
struct DrawPlan {
    std::vector<MeshInstance> instances;
    std::array<ShapeRanges, kCascades> shadow;   // casters touching each shadow map
    ShapeRanges opaque;                          // near to far, so hidden pixels are rejected early
    ShapeRanges blended;                         // far to near
    std::array<int, kShapeCount> blendedOrder{}; // shapes by their farthest blended instance, far first
    int shadowInstances = 0;
};

// Culls and sorts the snapshot's meshes into a DrawPlan. Keeps its scratch space between frames.
class DrawPlanner {
  public:
    // `shadows` null: no shadow maps this frame.
    void plan(const SceneSnapshot& scene, const ShadowSetup* shadows, DrawPlan& out);

  private:
    struct Entry {
        float key;
        int item;
    };
    // Moves the bucketed entries into `out`, sorted by key, one range per shape.
    void emit(const SceneSnapshot& scene, ShapeRanges& ranges, DrawPlan& out);
    std::array<std::vector<Entry>, kShapeCount> buckets_;
};

} // namespace sky
