#pragma once
#include "engine/core/World.h"

namespace sky {

// A few meshes that between them use the programs and render states the scene passes have: solid, lamp
// and see-through meshes under the sky, one of them out of the point lights' reach, with sun shadows or
// without and with point lights (as many as are picked, reaching the rest) or without. The renderer draws each of the four, unseen, in the frames
// after the first, so a software renderer compiles its shaders for those states there rather than in the
// first frame of a scene that needs them.
void buildWarmUpScene(World& world, bool shadows, bool pointLight);

} // namespace sky
