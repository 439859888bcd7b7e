#pragma once
#include <memory>
#include <string>

#include "engine/core/Visuals.h"
#include "engine/core/World.h"

namespace sky::test {

// Small scenes built in code for the render tests, without an engine.

// Attaches a copy of `component` to the object.
template <class T> T& attach(World& world, ObjectId id, const T& component) {
    auto c = std::make_unique<T>(component);
    T& ref = *c;
    world.attach(id, std::move(c));
    return ref;
}

MeshRenderer mesh(Shape shape, Vec3 size, Vec3 color);
ObjectId addObject(World& world, ObjectId parent, std::string name, Vec3 position,
                   Vec3 yawPitchRoll = Vec3(0.0f));
ObjectId addMesh(World& world, ObjectId parent, std::string name, Vec3 position, const MeshRenderer& mesh,
                 Vec3 yawPitchRoll = Vec3(0.0f));

} // namespace sky::test
