// Built only by the script-door test, which expects this file NOT to compile: a script that reaches past
// the platform for the engine's world must be stopped by the build.
#include "engine/core/World.h"
#include "scripts/platform/Script.h"

int scriptDoorProbe() {
    return 0;
}
