#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/ComponentKeys.h"
#include "engine/physics/PhysicsComponents.h"

namespace sky {

// Colliders on the children of an object with no rigid body above it are each a body of their own, and
// each is moved when the object moves: many of them under one moving object cost far more than they are
// worth. Up to this many per object; past it, a kinematic "rigidbody" on the object joins them into one.
constexpr size_t kMaxLoneCollidersPerObject = 64;

namespace detail {
inline bool underRigidbody(const World& w, ObjectId id) {
    for (ObjectId p = id; p && w.get(p); p = w.get(p)->parent())
        if (w.get(p)->get<Rigidbody>()) return true;
    return false;
}

// Run once every object of the scene is there: the first lone collider of a parent counts its siblings.
inline void boundLoneColliders(ParseContext& ctx, const JsonNode& at, ObjectId id) {
    const World& w = ctx.engine().world();
    ObjectId parent = w.get(id) ? w.get(id)->parent() : ObjectId{};
    if (!parent || underRigidbody(w, id)) return;
    size_t lone = 0;
    for (ObjectId c : w.get(parent)->children()) {
        const GameObject* o = w.get(c);
        if (!o || !o->get<Collider>() || o->get<Rigidbody>()) continue;
        if (lone == 0 && c != id) return; // counted by the first
        ++lone;
    }
    if (lone > kMaxLoneCollidersPerObject)
        ctx.fail(at, parent,
                 std::to_string(lone) + " children carry colliders of their own (at most " +
                     std::to_string(kMaxLoneCollidersPerObject) +
                     " without a rigid body above them); give this object a kinematic \"rigidbody\" to make "
                     "them one body");
}
} // namespace detail

// The scene-data keys of the physics components: "rigidbody" and "collider".
inline void addPhysicsParsers(ComponentParsers& parsers) {
    parsers.add<Rigidbody>("rigidbody");
    auto colliderKeys = std::make_shared<ComponentKeys<Collider>>("collider");
    Collider::sceneKeys(*colliderKeys);
    parsers.add("collider", [colliderKeys](ParseContext& ctx, const JsonNode& n, ObjectId o) {
        colliderKeys->read(ctx, n, o);
        // The node is copied: an overridden prefab's is gone by the time this runs.
        ctx.afterReferences([&ctx, at = n, o] {
            if (!ctx.failed()) detail::boundLoneColliders(ctx, at, o);
        });
    });
}

} // namespace sky
