/*
 * Finds the nearest meeting by letting the broadphase offer objects whose bounds the ray crosses
 * and testing their shapes one after another. Candidates filters each object and hands it to
 * Nearest, which solves boxes itself, opens compounds into their children and leaves other shapes
 * to Bullet. All of them share one best meeting, replaced only when a test accepts a new one, so
 * the order in which objects arrive need not be by distance. The point is worked out once, after
 * the walk.
 */
#include "engine/physics/NearestOnRay.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <utility>

namespace sky {

namespace {

// Where the ray first enters a box standing at `at` with half sizes `half`, if before `ioBest`: the
// three slabs of its faces, no iterations. A ray that starts inside the box meets it at once, on the side
// nearest its start, when `fromInside`; otherwise not at all.
bool rayBox(const btVector3& from, const btVector3& to, const btTransform& at, const btVector3& half,
            bool fromInside, float& ioBest, btVector3& outNormal) {
    // The direction keeps its full length, so the slab times below are fractions of the whole ray
    // and compare directly with `ioBest`.
    btVector3 p = at.invXform(from);
    btVector3 d = (to - from) * at.getBasis(); // into the box's frame
    float first = -BT_LARGE_FLOAT, last = ioBest, side = 0;
    int face = -1;
    for (int k = 0; k < 3; ++k) {
        float h = float(half[k]), pk = float(p[k]), dk = float(d[k]);
        // Running along this pair of faces, the ray misses if it lies outside them; inside, they
        // set no limit, and dividing by `dk` would be useless.
        if (std::abs(dk) < 1e-12f) {
            if (pk < -h || pk > h) return false;
            continue;
        }
        // For half size 1, a start at -5 and a step of 10, t0 is 0.4 and t1 is 0.6, entering on
        // the negative side.
        float t0 = (-h - pk) / dk, t1 = (h - pk) / dk, s = -1; // entering through the face on -k
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // The box is entered only when the last slab is, so the latest entry gives both the
        // fraction and the face.
        if (t0 > first) {
            first = t0;
            face = k;
            side = s;
        }
        last = std::min(last, t1);
        if (first > last) return false;
    }
    if (last < 0) return false; // behind the start
    // The start is inside, or exactly on a face being entered.
    if (first <= 0) {
        if (!fromInside) return false;
        // The smallest depth to a face wins: half sizes of 1 and a start at (0.2, -0.9, 0) give
        // depths 0.8, 0.1 and 1, so the normal is the box's -y.
        int nearest = 0;
        for (int k = 1; k < 3; ++k)
            if (half[k] - std::abs(p[k]) < half[nearest] - std::abs(p[nearest])) nearest = k;
        ioBest = 0;
        outNormal = at.getBasis().getColumn(nearest) * (p[nearest] < 0 ? -1 : 1);
        return true;
    }
    if (face < 0 || first >= ioBest) return false;
    ioBest = first;
    outNormal = at.getBasis().getColumn(face) * side;
    return true;
}

// Holds references to the ray's ends, so it must not outlive them.
struct Nearest {
    const btVector3& from;
    const btVector3& to;
    bool fromInside;
    RayMeeting best;

    void shape(const btCollisionObject& o, const btCollisionShape& s, const btTransform& at, int child) {
        if (s.getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (rayBox(from, to, at, static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin(), fromInside,
                       best.fraction, best.normal)) {
                best.object = &o;
                best.child = child;
            }
            return;
        }
        if (s.isCompound()) return compound(o, static_cast<const btCompoundShape&>(s), at);
        // Any other shape as Bullet meets it.
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        // Starting from the best fraction so far makes Bullet ignore whatever lies farther.
        ray.m_closestHitFraction = best.fraction;
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to),
                                        const_cast<btCollisionObject*>(&o), &s, at, ray);
        if (!ray.hasHit() || ray.m_closestHitFraction >= best.fraction) return;
        best.object = &o;
        best.child = child;
        best.fraction = float(ray.m_closestHitFraction);
        best.normal = ray.m_hitNormalWorld.normalized();
    }

    void compound(const btCollisionObject& o, const btCompoundShape& c, const btTransform& at) {
        struct Leaves : btDbvt::ICollide {
            Nearest& ray;
            const btCollisionObject& o;
            const btCompoundShape& c;
            const btTransform& at;
            Leaves(Nearest& r, const btCollisionObject& obj, const btCompoundShape& cs, const btTransform& t)
                : ray(r), o(obj), c(cs), at(t) {}
            void Process(const btDbvtNode* leaf) override { child(leaf->dataAsInt); }
            void child(int i) { ray.shape(o, *c.getChildShape(i), at * c.getChildTransform(i), i); }
        } leaves(*this, o, c, at);
        // The tree's bounds are in the compound's own space, so the ray is brought there for the
        // walk; the children are still tested with the world ray.
        if (const btDbvt* tree = c.getDynamicAabbTree(); tree && tree->m_root) {
            btDbvt::rayTest(tree->m_root, at.invXform(from), at.invXform(to), leaves);
            return;
        }
        for (int i = 0; i < c.getNumChildShapes(); ++i)
            leaves.child(i);
    }
};

struct Candidates : btBroadphaseRayCallback {
    Nearest& ray;
    const RayFilter& filter;
    // Needs two different ends, since a ray of no length has no direction to normalize;
    // nearestOnRay returns early for that.
    Candidates(Nearest& r, const RayFilter& f) : ray(r), filter(f) {
        // As Bullet's own ray test sets up its walk of the broadphase.
        btVector3 dir = (r.to - r.from).normalized();
        for (int k = 0; k < 3; ++k) {
            m_rayDirectionInverse[k] = dir[k] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[k];
            m_signs[k] = m_rayDirectionInverse[k] < 0;
        }
        m_lambda_max = dir.dot(r.to - r.from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const auto& o = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Once something is met at fraction 0 nothing can be nearer, so later objects are skipped
        // without asking the filter.
        if (ray.best.fraction > 0 && filter.accepts(o))
            ray.shape(o, *o.getCollisionShape(), o.getWorldTransform(), -1);
        return true;
    }
};

} // namespace

RayMeeting nearestOnRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                        const RayFilter& filter, bool fromInside) {
    Nearest ray{from, to, fromInside, {}};
    if (from == to) return ray.best;
    Candidates walk(ray, filter);
    world.getBroadphase()->rayTest(from, to, walk);
    if (ray.best.object) ray.best.point = from.lerp(to, ray.best.fraction);
    return ray.best;
}

} // namespace sky
