/*
 * Finds how far along a straight move, from 0 to 1, a box first touches another box, upright
 * bounds or a Bullet object, with -1 for no touch. Boxes do not turn on the way. Each axis gives a
 * span of the move in which the two overlap, and the touch is the start of what all spans share.
 * The Bullet version turns each shape or compound child into a box and keeps the earliest touch.
 */
#include "engine/physics/BoxSweep.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletMath.h"

namespace sky {

float sweepBox(const OrientedBox& a, Vec3 move, const OrientedBox& b, Vec3& outNormal) {
    glm::mat3 ra = glm::mat3_cast(a.rotation), rb = glm::mat3_cast(b.rotation);
    Vec3 apart = b.centre - a.centre;
    float first = 0, last = 1;
    Vec3 entered(0);
    // On each axis the two overlap while the gap between their middles is within their reaches; they
    // touch once that holds on every axis at once.
    auto onAxis = [&](Vec3 axis) {
        if (glm::dot(axis, axis) < 1e-8f) return true; // parallel edges: the face axes decide
        // The axis need not have unit length: gap, reach and closing scale alike. Gap 5, reach 2
        // and closing 10 give the span 0.3 to 0.7.
        float reach = 0;
        for (int k = 0; k < 3; ++k)
            reach +=
                a.half[k] * std::abs(glm::dot(axis, ra[k])) + b.half[k] * std::abs(glm::dot(axis, rb[k]));
        float gap = glm::dot(axis, apart), closing = glm::dot(axis, move);
        if (std::abs(closing) < 1e-9f) return std::abs(gap) <= reach;
        float t0 = (gap - reach) / closing, t1 = (gap + reach) / closing;
        if (t0 > t1) std::swap(t0, t1);
        // On a tie the earlier axis stays, so face axes win over edge pairs.
        if (t0 > first) {
            first = t0;
            entered = closing > 0 ? -axis : axis;
        }
        last = std::min(last, t1);
        return first <= last;
    };
    for (int i = 0; i < 3; ++i)
        if (!onAxis(ra[i]) || !onAxis(rb[i])) return -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!onAxis(glm::cross(ra[i], rb[j]))) return -1;
    // Boxes that already overlap at the start give 0 and a zero normal. Otherwise it points
    // against the move.
    outNormal = glm::dot(entered, entered) > 0 ? glm::normalize(entered) : Vec3(0);
    return first;
}

float sweepBounds(Vec3 from, Vec3 move, Vec3 half, Vec3 lo, Vec3 hi) {
    float first = 0, last = 1;
    for (int k = 0; k < 3; ++k) {
        // Growing the bounds by `half` lets the moving box count as a point.
        float a = lo[k] - half[k] - from[k], b = hi[k] + half[k] - from[k];
        if (std::abs(move[k]) < 1e-9f) {
            if (a > 0 || b < 0) return -1;
            continue;
        }
        float t0 = a / move[k], t1 = b / move[k];
        if (t0 > t1) std::swap(t0, t1);
        first = std::max(first, t0);
        last = std::min(last, t1);
        if (first > last) return -1;
    }
    return first;
}

namespace {

OrientedBox boxOf(const btCollisionShape& shape, const btTransform& at) {
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE)
        return {toVec3(at.getOrigin()), toQuat(at.getRotation()),
                toVec3(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin())};
    // Any other shape is replaced by its upright bounds, so a touch may come before its real
    // surface.
    btVector3 lo, hi;
    shape.getAabb(at, lo, hi);
    return {toVec3((lo + hi) * 0.5f), Quat(1, 0, 0, 0), toVec3((hi - lo) * 0.5f)};
}

} // namespace

float sweepBox(const OrientedBox& a, Vec3 move, const btCollisionObject& b, int& outChild, Vec3& outNormal) {
    const btCollisionShape& shape = *b.getCollisionShape();
    const btTransform& at = b.getWorldTransform();
    outChild = -1;
    if (!shape.isCompound()) return sweepBox(a, move, boxOf(shape, at), outNormal);
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    float best = -1;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        Vec3 normal;
        float t =
            sweepBox(a, move, boxOf(*compound.getChildShape(i), at * compound.getChildTransform(i)), normal);
        // Equal times keep the lower child index.
        if (t >= 0 && (best < 0 || t < best)) {
            best = t;
            outChild = i;
            outNormal = normal;
        }
    }
    return best;
}

} // namespace sky
