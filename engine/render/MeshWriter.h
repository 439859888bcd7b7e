#pragma once
#include "engine/render/MeshData.h"

namespace sky {

// Appends vertices and triangles to a MeshData. Triangles are turned to face along their vertex
// normals, so the builders need not track winding; the check places the mesh at a reference size.
class MeshWriter {
  public:
    MeshWriter(MeshData& mesh, Vec3 referenceSize, float referenceRadius)
        : mesh_(mesh), size_(referenceSize), radius_(referenceRadius) {}

    uint32_t vertex(Vec3 position, Vec3 normal, Vec3 round = Vec3(0.0f), float paint = 0);
    void triangle(uint32_t a, uint32_t b, uint32_t c);
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

  private:
    MeshData& mesh_;
    Vec3 size_;
    float radius_;
};

// A profile turned around an axis. Points of one strip share smooth normals along the profile; separate
// strips meet at a crease. A point at radius 0 closes the surface with a fan.
struct LathePoint {
    float radius;
    float height;    // along the axis, at unit size
    Vec2 normal;     // (radial, axial)
    float round = 0; // axial shift per unit of instance radius (capsule ends)
    float paint = 0;
};

struct LatheDesc {
    int segments = 20;
    bool flatSides = false; // one normal per side for a faceted look
    int axis = 1;           // 0: X (wheels), 1: Y
};

void lathe(MeshWriter& w, const std::vector<LathePoint>& strip, const LatheDesc& desc);

} // namespace sky
