#pragma once
#include <LinearMath/btVector3.h>

class btCollisionObject;
class btCollisionWorld;

namespace sky {

// Which Bullet objects a ray may meet; asked once for each object whose bounds it crosses.
struct RayFilter {
    virtual ~RayFilter() = default;
    virtual bool accepts(const btCollisionObject& o) const = 0;
};

// What a ray met first: the object (nullptr for nothing), the compound child met (-1 for a shape of its
// own), the fraction of the way from `from` to `to`, and the point and the side met (unit, facing back).
struct RayMeeting {
    const btCollisionObject* object = nullptr;
    int child = -1;
    float fraction = 1;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

// The first object the filter accepts along the ray, as Bullet's own ray test finds it, but a box (on its
// own or a compound's child) is met exactly by its three slabs, where Bullet iterates towards it; other
// shapes go through Bullet's test. A ray that starts inside a box meets it at its start, on the box's
// side nearest there, when `fromInside` (a wheel pressed into the ground), and otherwise looks out of it
// (Bullet's own answer from inside is erratic). Walks the world's broadphase once, allocating nothing.
RayMeeting nearestOnRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                        const RayFilter& filter, bool fromInside);

} // namespace sky
