// Built only by the script-door test, which expects this file NOT to compile: a script that reaches past
// the platform for the engine's world must be stopped by the build.
#include "scripts/platform/Script.h"
#include "engine/core/World.h"

int scriptDoorProbe() { return 0; }
