#include "scripts/screens/ScreenScripts.h"

#include "scripts/screens/LevelComplete.h"
#include "scripts/screens/LevelFail.h"

namespace sky {

void registerScreenScripts(ScriptRegistry& registry) {
    (void)registry; // the screens' scripts register here as they are written
    registry.add(LevelComplete::scriptTypeInfo());
    registry.add(LevelFail::scriptTypeInfo());
}

} // namespace sky
