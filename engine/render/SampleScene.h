#pragma once
#include <memory>
#include <string>

#include "engine/core/Visuals.h"
#include "engine/core/World.h"
#include "engine/ui/UiComponents.h"

namespace sky {

// Scenes built in code for the preview tool and the benchmarks: a town with a bus, and a menu panel.
namespace sample {

// Attaches a copy of `component` to the object (scenes built in code, without an engine).
template <class T> T& attach(World& world, ObjectId id, const T& component) {
    auto c = std::make_unique<T>(component);
    T& ref = *c;
    world.attach(id, std::move(c));
    return ref;
}
// A UI element anchored and pivoted at `anchor` (0..1, y up), offset by `position` reference pixels.
ObjectId uiObject(World& world, ObjectId parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size);

MeshRenderer mesh(Shape shape, Vec3 size, Vec3 color);
ObjectId addObject(World& world, ObjectId parent, std::string name, Vec3 position, Vec3 yawPitchRoll = Vec3(0.0f));
ObjectId addMesh(World& world, ObjectId parent, std::string name, Vec3 position, const MeshRenderer& mesh,
                 Vec3 yawPitchRoll = Vec3(0.0f));

// The streets, houses, trees and lamps. `blocks` per side of the grid of town blocks (each block is
// about 60 objects). Returns the root; the caller commits it.
ObjectId buildTown(World& world, int blocks);
// A yellow shuttle bus, its front at -Z.
ObjectId buildBus(World& world, ObjectId parent, Vec3 position, float yawDegrees);
// A camera behind and above `target`'s position, looking ahead.
ObjectId addChaseCamera(World& world, ObjectId parent, Vec3 target, float yawDegrees);
ObjectId addEnvironment(World& world, ObjectId parent);
// A driving screen: title panel, play button, fuel bar, steering wheel and pause button.
ObjectId buildHud(World& world);

} // namespace sample
} // namespace sky
