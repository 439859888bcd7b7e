#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace sky {

enum Axis : uint8_t { AxisX = 1, AxisY = 2, AxisZ = 4, AxisXYZ = 7 };
enum class Ease { Linear, Spring };
enum class TweenDirection { To, From };

// A move tween of one object's position. Targets are absolute values on the named axes; axes not named
// keep their values. "To" moves from where the object stands when the motion starts to the values;
// "From" puts the object at the values at once, when requested, and after the delay moves it back to
// where it stood at the request.
struct MoveTweenDesc {
    ObjectId target;
    uint8_t axes = AxisXYZ;
    Vec3 values{0.0f};   // only the named axes are read
    bool local = false;  // parent's coordinates when true, world coordinates otherwise
    double duration = 1; // seconds of game time
    double delay = 0;    // seconds before the motion starts
    Ease ease = Ease::Linear;
    TweenDirection direction = TweenDirection::To;
};

} // namespace sky
