/*
 * Adds the type descriptions of the screen scripts, the menu's bus scene among them, to the
 * registry it is given. A further script needs its header included here and its own add call in
 * registerScreenScripts.
 */
#include "scripts/screens/ScreenScripts.h"

#include "scripts/screens/BusSelection.h"
#include "scripts/screens/LevelComplete.h"
#include "scripts/screens/LevelFail.h"
#include "scripts/screens/LevelSelection.h"
#include "scripts/screens/Menu.h"
#include "scripts/screens/MenuBusAnim.h"
#include "scripts/screens/Settings.h"

namespace sky {

void registerScreenScripts(ScriptRegistry& registry) {
    registry.add(BusSelection::scriptTypeInfo());
    registry.add(LevelComplete::scriptTypeInfo());
    registry.add(LevelFail::scriptTypeInfo());
    registry.add(LevelSelection::scriptTypeInfo());
    registry.add(Menu::scriptTypeInfo());
    registry.add(MenuBusAnim::scriptTypeInfo());
    registry.add(Settings::scriptTypeInfo());
}

} // namespace sky
