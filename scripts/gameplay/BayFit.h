#pragma once
#include <algorithm>

#include "engine/core/Math.h"

namespace sky {

// Whether a bus stands parked in a stop's bay, and if not, what the player should do about it. The bay
// and the bus are boxes on the ground: a centre, a turn and half extents (x across, z along). The bus
// must face the bay's own way: the door is on its right, and the stop's passengers wait on that kerb.
enum class BayFit { Parked, Outside, Turned, Reversed, Rolling };

struct GroundBox {
    Vec3 centre{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec2 half{0.0f}; // metres: x across, y along the object's z
};

namespace bayfit {
constexpr float kSlack = 1.6f;         // metres a bay is longer than its bus at the least
constexpr float kMargin = 0.4f;        // metres a bus may stand over the outline and still be in
constexpr float kMaxTurnDeg = 15.0f;   // from the bay's heading
constexpr float kMaxSpeedKmh = 3.0f;   // a creep counts as standing
constexpr float kReversedDeg = 120.0f; // beyond this it faces the wrong way rather than askew
} // namespace bayfit

// The bus's whole footprint must lie within the bay's box (its drawn outline) and the small margin
// around it: a long bus a few degrees askew, its corners on the line, is parked.
BayFit judgeBay(const GroundBox& bay, const GroundBox& bus, float speedKmh);

// How long a level's bay is made for a bus: its own length, or the bus's and the slack a player needs
// when that is longer. Bays tighten from level to level down to that.
inline float bayLengthFor(float levelLength, float busLength) {
    return std::max(levelLength, busLength + bayfit::kSlack);
}

// The HUD's words for a verdict; empty when parked.
const char* bayHint(BayFit fit);

} // namespace sky
