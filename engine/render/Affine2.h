#pragma once
#include <cmath>

#include "engine/core/Math.h"

namespace sky {

// A 2D placement on the screen (pixels, y down): how a UI element's rectangle is turned and shrunk,
// including what its parents do to it.
struct Affine2 {
    Vec2 x{1, 0}, y{0, 1}, origin{0, 0};

    Vec2 apply(Vec2 p) const { return x * p.x + y * p.y + origin; }
    Affine2 then(const Affine2& outer) const { // outer after this
        return {outer.x * x.x + outer.y * x.y, outer.x * y.x + outer.y * y.y, outer.apply(origin)};
    }
    // Counter-clockwise as seen on the screen, about `pivot`.
    static Affine2 rotation(float degrees, Vec2 pivot) {
        float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
        Affine2 a{{c, -s}, {s, c}, {0, 0}};
        a.origin = pivot - a.apply(pivot);
        return a;
    }
    static Affine2 scaling(float k, Vec2 center) { return {{k, 0}, {0, k}, center * (1 - k)}; }
};

} // namespace sky
