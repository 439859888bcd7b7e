#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sky {

// For an object that physics moves in fixed steps: its local pose after the last two steps, so drawing
// can blend between them and motion looks smooth at any frame rate. The engine records it after every
// fixed step; snap() forgets the old pose after a jump (a teleport must not be blended).
struct StepPose : ComponentOf<StepPose> {
    Vec3 previousPosition{0.0f}, currentPosition{0.0f};
    Quat previousRotation{1, 0, 0, 0}, currentRotation{1, 0, 0, 0};
    bool primed = false;

    void record(Vec3 p, Quat q) {
        previousPosition = primed ? currentPosition : p;
        previousRotation = primed ? currentRotation : q;
        currentPosition = p;
        currentRotation = q;
        primed = true;
    }
    void snap() { primed = false; }
};

} // namespace sky
