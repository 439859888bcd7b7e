#pragma once
// The game's short sound effects are its Sound list (any number may sound at once); the audio layer
// takes them as they are, so a new sound cannot end up playing another one.
#include "scripts/platform/Services.h"

namespace sky {

// The effect's name, for the listening sample and test output.
const char* soundName(Sound sound);

} // namespace sky
