#pragma once
#include "engine/core/ScriptType.h"

namespace sky {

// Registers every script of the gameplay scene.
void registerGameplayScripts(ScriptRegistry& registry);

} // namespace sky
