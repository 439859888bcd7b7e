#pragma once
#include "engine/core/World.h"

namespace sky {

// A few meshes that between them use every program and render state the scene passes have: lit, lamp
// and see-through meshes near a point light under the sky, with sun shadows or without. The renderer draws
// them, unseen, in the frames after the first, so a software renderer compiles its shaders for those
// states there rather than in the first frame of a scene that needs them.
void buildWarmUpScene(World& world, bool shadows);

} // namespace sky
