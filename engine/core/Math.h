#pragma once
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Engine axes: right-handed, +Y up, an object's forward is -Z. Euler angles are yaw about Y, then pitch
// about X, then roll about Z, in degrees (R = Ry * Rx * Rz).
Quat quatFromYawPitchRoll(Vec3 yawPitchRollDegrees);
Vec3 yawPitchRollFromQuat(const Quat& q);

inline Vec3 forwardOf(const Quat& q) {
    return q * Vec3(0, 0, -1);
}
inline Vec3 upOf(const Quat& q) {
    return q * Vec3(0, 1, 0);
}
inline Vec3 rightOf(const Quat& q) {
    return q * Vec3(1, 0, 0);
}

// Rotation whose forward points along dir, keeping world up; identity when dir is zero.
Quat lookRotation(Vec3 dir, Vec3 up = Vec3(0, 1, 0));

} // namespace sky
