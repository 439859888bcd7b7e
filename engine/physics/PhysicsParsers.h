#pragma once
#include "engine/data/ComponentKeys.h"
#include "engine/physics/PhysicsComponents.h"

namespace sky {

// The scene-data keys of the physics components: "rigidbody" and "collider".
inline void addPhysicsParsers(ComponentParsers& parsers) {
    parsers.add<Rigidbody>("rigidbody");
    parsers.add<Collider>("collider");
}

} // namespace sky
