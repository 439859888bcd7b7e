#pragma once
#include <memory>

#include "engine/core/Math.h"

class btCollisionShape;

namespace sky {

struct Collider;

// The Bullet shape of a collider on an object of this world scale. Sizes of no use to Bullet (zero,
// negative, absurd) are brought into a sane range, so no scene data can break the simulation.
std::unique_ptr<btCollisionShape> makeColliderShape(const Collider& c, Vec3 scale);

} // namespace sky
