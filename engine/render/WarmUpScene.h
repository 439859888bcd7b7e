#pragma once
#include "engine/core/World.h"

namespace sky {

// A few meshes that between them use the programs and render states the scene passes have: solid, lamp
// and see-through meshes under the sky, one of them out of a point light's reach, with sun shadows or
// without and with point lights or without; with them, meshes reached by each count of lights the shader
// may loop over. The renderer draws each of the four, unseen, in the frames
// after the first, so a software renderer compiles its shaders for those states there rather than in the
// first frame of a scene that needs them.
void buildWarmUpScene(World& world, bool shadows, bool pointLight);

} // namespace sky
