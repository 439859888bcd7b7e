#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Visuals.h"

namespace sky {

inline constexpr int kShapeCount = 8;
// The meshes on the GPU: each shape in full detail (slot = the shape), then its low-detail version (slot =
// kShapeCount + the shape) for the shadow pass and for what is small in the picture.
inline constexpr int kMeshSlots = 2 * kShapeCount;
inline int lowDetailSlot(Shape shape) {
    return kShapeCount + int(shape);
}

// One vertex of a shared shape mesh. A mesh is built once for a unit size; the vertex shader places each
// vertex for the instance's size and radius (see placeVertex), so rounded corners and capsule ends keep
// their true radius however the mesh is stretched.
struct MeshVertex {
    Vec3 position; // at unit size
    Vec3 normal;
    Vec3 round{0.0f}; // moved by the instance's radius (rounded box corners, capsule ends)
    float paint = 0;  // 0: the material colour, 1: the hub colour of a wheel
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // True when normals are exact for any size (rounded shapes); otherwise they follow the stretch.
    bool keepNormals = false;
};

MeshData buildShapeMesh(Shape shape);
// The same shape with far fewer triangles and the same outline to within a shadow map's texel, for the
// shadow pass: no bevels, fewer sides, no wheel rims. Never larger than the shape but for bevels.
MeshData buildSilhouetteMesh(Shape shape);

// Where a vertex lands for a mesh of full extent `size` and radius `radius` before the object's transform.
// The mesh vertex shader does the same sum.
inline Vec3 placeVertex(const MeshVertex& v, Vec3 size, float radius) {
    return v.position * size + v.round * radius;
}

// The radius an instance of `shape` is drawn with: a rounded box's corner radius fitted inside the box, a
// capsule's end radius (half its thinner width); 0 for the rest.
float shapeRadius(Shape shape, Vec3 size, float radius);

} // namespace sky
