#include "scripts/gameplay/BusMotion.h"

#include <cmath>

namespace sky::busmotion {

float forwardKmh(const Script& script, ObjectId bus) {
    Vec3 v = script.velocity(bus);
    Vec3 nose = script.rotation(bus) * Vec3(0, 0, -1);
    Vec2 ahead(nose.x, nose.z), moving(v.x, v.z);
    float along = glm::length(ahead) > 1e-4f ? glm::dot(moving, glm::normalize(ahead)) : 0;
    // The sign from along the nose, the size from all of the level motion: a skid still shows.
    return std::copysign(glm::length(moving), along) * 3.6f;
}

bool reversing(const Script& script, ObjectId bus) {
    float kmh = forwardKmh(script, bus);
    if (kmh < -kStandstillKmh) return true;
    if (kmh > kStandstillKmh || script.isKinematic(bus)) return false;
    const DriveInput& input = script.driveInput();
    return input.brake > 0 || input.throttle < 0;
}

} // namespace sky::busmotion
