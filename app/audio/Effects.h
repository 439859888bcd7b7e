#pragma once
// Recipes of the sound effects, as voices for the synthesizer.
#include "app/audio/Dsp.h"
#include "app/audio/Sound.h"

namespace sky::dsp {

// The voices that make up `sfx`; some start after a delay (a door's thunk, a jingle's later notes).
void effectVoices(Sound sfx, RecipeList& out);

} // namespace sky::dsp
