#pragma once
#include <array>

#include "engine/core/Math.h"

namespace sky {

// The six planes of a view volume, for throwing away meshes that cannot show.
class Frustum {
  public:
    explicit Frustum(const Mat4& viewProjection);
    bool intersectsSphere(Vec3 center, float radius) const;
    // A sphere swept from `a` to `b` (a capsule); may answer true for a capsule just outside a corner.
    bool intersectsCapsule(Vec3 a, Vec3 b, float radius) const;

  private:
    std::array<Vec4, 6> planes_; // normalised, inside where dot(plane, (p, 1)) >= 0
};

} // namespace sky
