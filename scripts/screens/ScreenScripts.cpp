#include "scripts/screens/ScreenScripts.h"

#include "scripts/screens/Settings.h"

namespace sky {

void registerScreenScripts(ScriptRegistry& registry) {
    registry.add(Settings::scriptTypeInfo());
}

} // namespace sky
