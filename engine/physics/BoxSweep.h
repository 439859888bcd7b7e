#pragma once
#include "engine/core/Math.h"

class btCollisionObject;

namespace sky {

// A box in the world: its middle, its turn and its half sizes.
struct OrientedBox {
    Vec3 centre{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 half{0.0f};
};

// Where a box moved along `move` first touches another that stands still, exactly, by separating axes:
// the fraction of `move` (0 when they overlap from the start), or below 0 when it never does. `outNormal`
// is the side of `b` that is met, pointing back at `a`. A few dozen multiplications: no iterations.
float sweepBox(const OrientedBox& a, Vec3 move, const OrientedBox& b, Vec3& outNormal);

// Where a box of world-aligned half sizes `half` moved from `from` along `move` first enters the
// world-aligned box from `lo` to `hi`, as a fraction of `move` (0 inside from the start), or below 0
// when it never does: never later than sweepBox against anything inside those bounds, so a cheap
// first sort of what may be met.
float sweepBounds(Vec3 from, Vec3 move, Vec3 half, Vec3 lo, Vec3 hi);

// The same against a Bullet object's shape: each box as it is, a compound's children one by one, any
// other shape (a pedestrian's capsule) as its bounding box. `outChild` is the compound child met (-1 for
// a shape of its own).
float sweepBox(const OrientedBox& a, Vec3 move, const btCollisionObject& b, int& outChild, Vec3& outNormal);

} // namespace sky
