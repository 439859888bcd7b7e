#include "scripts/screens/ScreenScripts.h"

namespace sky {

void registerScreenScripts(ScriptRegistry& registry) {
    (void)registry; // the screens' scripts register here as they are written
}

} // namespace sky
