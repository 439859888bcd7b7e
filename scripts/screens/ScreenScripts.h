#pragma once
#include "engine/core/ScriptType.h"

namespace sky {

// Registers every script of the front-end screens (menu, settings, level and bus selection, results).
void registerScreenScripts(ScriptRegistry& registry);

} // namespace sky
