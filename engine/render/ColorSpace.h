#pragma once
#include <cmath>

#include "engine/core/Math.h"

namespace sky {

// Scene colours are authored as screen (sRGB) values; lighting happens in linear light and the shaders
// encode back at the end, so a lit surface keeps the hue the scene asked for.
inline float toLinear(float c) {
    return std::pow(std::max(c, 0.0f), 2.2f);
}
inline Vec3 toLinear(Vec3 c) {
    return Vec3(toLinear(c.r), toLinear(c.g), toLinear(c.b));
}

} // namespace sky
