#pragma once
#include "engine/data/ParseContext.h"

namespace sky {

// Registers the "animation" component (its form is written beside AnimationPlayer in
// engine/core/Animation.h).
void addAnimationParser(ComponentParsers& parsers);

} // namespace sky
