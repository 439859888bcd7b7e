#pragma once
#include <span>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace sky {

// What scripts may ask of physics, through the platform: the kinematic switch that freezes a bus (no
// force, no vehicle control moves it while it is on) and how fast a body goes. The physics world
// provides it to the engine as a service.
class BodyControl {
  public:
    virtual ~BodyControl() = default;
    // False when the object carries no rigid body; the calls below then do nothing and read as at rest.
    virtual bool hasBody(ObjectId id) const = 0;
    virtual bool isKinematic(ObjectId id) const = 0;
    virtual void setKinematic(ObjectId id, bool kinematic) = 0;
    virtual Vec3 velocity(ObjectId id) const = 0; // metres per second, world axes
};

// The first solid thing along a segment, for the camera and scripts that look before they move.
struct RayHit {
    bool hit = false;
    float distance = 0; // metres from the segment's start
    Vec3 point{0.0f}, normal{0.0f};
    ObjectId object; // the object whose collider was hit
    ObjectId body;   // the object that carries that collider's body (itself for a lone collider)
};

// Rays through the physics world. A ray never hits a trigger; `skip` (an object with a body, or a collider
// of one) is looked through, so a camera can cast from inside its own bus.
class PhysicsQuery {
  public:
    virtual ~PhysicsQuery() = default;
    virtual RayHit raycast(Vec3 from, Vec3 to, ObjectId skip) const = 0;
    // The first collider that a box (half sizes `halfExtents`, turned `rotation`) meets on its way from
    // `from` to `to`, among the bodies whose object is tagged one of `tags`, triggers included: what a
    // car must give way to. The hit's point is the box's middle as it touches. Costs one walk of the
    // broadphase along the way; shapes other than boxes count as their bounding boxes.
    virtual RayHit boxCast(Vec3 from, Vec3 to, Vec3 halfExtents, Quat rotation, ObjectId skip,
                           std::span<const std::string_view> tags) const = 0;
};

// What scripts may ask of the animation player: clips by name on an object.
class AnimationControl {
  public:
    virtual ~AnimationControl() = default;
    // Starts the clip from its beginning; false when the object has no player or no clip of that name.
    virtual bool play(ObjectId id, std::string_view clip) = 0;
    virtual void stop(ObjectId id) = 0;
    // The name of the clip playing now, or "" when none is.
    virtual std::string_view playing(ObjectId id) const = 0;
};

} // namespace sky
