#include "scripts/gameplay/BayFit.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

// Whether every corner of the bus, turned `rotation`, lies within the bay's half extents.
bool cornersInside(const GroundBox& bay, Vec2 bayHalf, Vec3 busCentre, const Quat& rotation, Vec2 busHalf) {
    Quat toBay = glm::inverse(bay.rotation);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            Vec3 corner = busCentre + rotation * Vec3(sx * busHalf.x, 0, sz * busHalf.y);
            Vec3 local = toBay * (corner - bay.centre);
            if (std::abs(local.x) > bayHalf.x || std::abs(local.z) > bayHalf.y) return false;
        }
    return true;
}

// Degrees from the bay's heading to the bus's, on the ground: 0 straight, 180 the wrong way round.
float headingOff(const GroundBox& bay, const GroundBox& bus) {
    Vec3 f = glm::inverse(bay.rotation) * (bus.rotation * Vec3(0, 0, -1));
    return std::abs(glm::degrees(std::atan2(f.x, -f.z)));
}

} // namespace

BayFit judgeBay(const GroundBox& bay, const GroundBox& bus, float speedKmh) {
    using namespace bayfit;
    Vec2 half = bay.half + Vec2(kMargin);
    float off = headingOff(bay, bus);
    if (off > kReversedDeg) return BayFit::Reversed;
    bool inside = cornersInside(bay, half, bus.centre, bus.rotation, bus.half);
    if (!inside) {
        // Straightened where it stands, would it fit? Then the angle is what keeps it out.
        bool straightFits = cornersInside(bay, half, bus.centre, bay.rotation, bus.half);
        return off > kMaxTurnDeg || straightFits ? BayFit::Turned : BayFit::Outside;
    }
    if (off > kMaxTurnDeg) return BayFit::Turned;
    if (std::abs(speedKmh) >= kMaxSpeedKmh) return BayFit::Rolling;
    return BayFit::Parked;
}

const char* bayHint(BayFit fit) {
    switch (fit) {
    case BayFit::Outside:
        return "Stop inside the bay";
    case BayFit::Turned:
        return "Straighten up";
    case BayFit::Reversed:
        return "Face the other way";
    case BayFit::Rolling:
        return "Slow down";
    case BayFit::Parked:
        break;
    }
    return "";
}

} // namespace sky
