/*
 * Scales a collider's lengths by its object's world scale and passes each through sane before
 * Bullet sees it. The collider's centre plays no part here: the caller places the shape.
 */
#include "engine/physics/ColliderShapes.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsComponents.h"

namespace sky {

namespace {

constexpr float kSmallest = 0.001f; // a millimetre
constexpr float kLargest = 10000;   // ten kilometres

// NaN and infinity give the smallest size, as clamp alone would let NaN through; -2 gives 2 and 0
// gives 0.001.
float sane(float v) {
    v = std::fabs(v);
    return std::isfinite(v) ? std::clamp(v, kSmallest, kLargest) : kSmallest;
}

} // namespace

std::unique_ptr<btCollisionShape> makeColliderShape(const Collider& c, Vec3 scale) {
    Vec3 s = glm::abs(scale);
    float across = std::max(s.x, s.z); // round shapes stay round on a squashed object
    switch (c.shape) {
    case ColliderShape::Box:
        return std::make_unique<btBoxShape>(
            btVector3(sane(c.size.x * s.x) / 2, sane(c.size.y * s.y) / 2, sane(c.size.z * s.z) / 2));
    case ColliderShape::Sphere:
        return std::make_unique<btSphereShape>(sane(c.radius * std::max(across, s.y)));
    case ColliderShape::Capsule: {
        float r = sane(c.radius * across);
        float h = sane(c.height * s.y);
        // Bullet takes the length between the cap centres: radius 0.5 and height 2 give 1. Height
        // 0.8 stops at 0, which leaves a ball 1 tall.
        return std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f)); // caps inside the height
    }
    case ColliderShape::Cylinder:
        return std::make_unique<btCylinderShape>(
            btVector3(sane(c.radius * across), sane(c.height * s.y) / 2, sane(c.radius * across)));
    }
    return std::make_unique<btSphereShape>(kSmallest);
}

} // namespace sky
