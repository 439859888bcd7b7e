#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sky {

// How a body moves. Static never moves by itself (placement written by scripts still carries it);
// kinematic follows its object's placement and pushes dynamic bodies out of its way; dynamic is moved
// by the simulation. Freezing the bus switches its body from Dynamic to Kinematic and back (BodyControl);
// the Rigidbody keeps the kind the scene data gave.
enum class BodyKind { Static, Kinematic, Dynamic };

// One simulated body for the object that carries it, made of the colliders on the object and on its
// children that have no Rigidbody of their own. Read when the object becomes active.
struct Rigidbody : ComponentOf<Rigidbody> {
    BodyKind kind = BodyKind::Dynamic;
    float mass = 1;               // kilograms; dynamic bodies only
    float friction = 0.5f;        // 0 ice to 1 rubber
    float restitution = 0;        // bounce: 0 none, 1 all speed kept
    float linearDamping = 0;      // fraction of speed lost per second
    float angularDamping = 0.05f; // fraction of spin lost per second
    bool continuous = false;      // sweep fast movers so they do not pass through thin colliders

    // Scene data "rigidbody": {...} (see engine/data/ComponentKeys.h). The ranges are what the solver
    // stays stable with: from a can to a loaded coach, and no more than all speed lost per second.
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("kind", &Rigidbody::kind, {"static", "kinematic", "dynamic"})
            .add("mass", &Rigidbody::mass)
            .range(0.01f, 100000, "kg")
            .add("friction", &Rigidbody::friction)
            .range(0, 1)
            .add("restitution", &Rigidbody::restitution)
            .range(0, 1)
            .add("linearDamping", &Rigidbody::linearDamping)
            .range(0, 1)
            .add("angularDamping", &Rigidbody::angularDamping)
            .range(0, 1)
            .add("continuous", &Rigidbody::continuous);
    }
};

enum class ColliderShape { Box, Sphere, Capsule, Cylinder };

// A solid or trigger volume, in the object's space (the object's scale applies). Capsules and
// cylinders stand along the object's Y axis; height is the full height, caps included.
struct Collider : ComponentOf<Collider> {
    ColliderShape shape = ColliderShape::Box;
    Vec3 size{1, 1, 1};   // box: full extents in metres
    float radius = 0.5f;  // sphere, capsule, cylinder
    float height = 2;     // capsule, cylinder
    Vec3 center{0.0f};    // offset from the object's origin
    bool trigger = false; // reports overlaps, never pushes

    // Scene data "collider": {...}. From a centimetre to ten kilometres: a shape of no size has no
    // inertia for the solver to work with.
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("shape", &Collider::shape, {"box", "sphere", "capsule", "cylinder"})
            .add("size", &Collider::size, Keys::Scalar)
            .range(0.01f, 10000, "m")
            .add("radius", &Collider::radius)
            .range(0.01f, 10000, "m")
            .add("height", &Collider::height)
            .range(0.01f, 10000, "m")
            .add("center", &Collider::center)
            .range(-10000, 10000, "m")
            .add("trigger", &Collider::trigger);
    }
};

} // namespace sky
