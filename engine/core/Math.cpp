#include "engine/core/Math.h"

#include <glm/gtx/euler_angles.hpp>

namespace sky {

// Yaw about y, then pitch about x, then roll about z (the order of glm::eulerAngleYXZ), built from the
// three turns directly: a wheel turns this way every frame, and no matrix is needed.
Quat quatFromYawPitchRoll(Vec3 ypr) {
    Vec3 r = glm::radians(ypr);
    return glm::angleAxis(r.x, Vec3(0, 1, 0)) * glm::angleAxis(r.y, Vec3(1, 0, 0)) *
           glm::angleAxis(r.z, Vec3(0, 0, 1));
}

Vec3 yawPitchRollFromQuat(const Quat& q) {
    float yaw = 0, pitch = 0, roll = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), yaw, pitch, roll);
    return glm::degrees(Vec3(yaw, pitch, roll));
}

Quat lookRotation(Vec3 dir, Vec3 up) {
    float len = glm::length(dir);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    dir /= len;
    // Looking straight up or down: pick another up so the basis stays defined.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
    Vec3 right = glm::normalize(glm::cross(dir, up));
    Vec3 realUp = glm::cross(right, dir);
    glm::mat3 m(right, realUp, -dir);
    return glm::normalize(glm::quat_cast(m));
}

} // namespace sky
