#pragma once
#include <array>

#include "engine/core/Math.h"
#include "engine/ui/DriveInput.h"

namespace sky::test {

// Where the game's bus prefab puts its wheels' centres: front left, front right, rear left, rear right.
inline const std::array<Vec3, 4> kBusWheelCentres = {Vec3(-1.2f, 0.55f, -3.2f), Vec3(1.2f, 0.55f, -3.2f),
                                                     Vec3(-1.2f, 0.55f, 3.0f), Vec3(1.2f, 0.55f, 3.0f)};

inline DriveInput pedals(float throttle, float brake, float steer = 0) {
    DriveInput in;
    in.throttle = throttle;
    in.brake = brake;
    in.steer = steer;
    return in;
}

} // namespace sky::test
