#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "scripts/platform/Script.h"

namespace sky {

// One way of leaving a screen. Carried out in this order: ask for the advertisement placement (if any),
// write the progress key (if any), write the chosen loading scene's Levelname, request the scene.
struct Route {
    enum class Via { Direct, Loading, Loading1 };

    std::string placement; // "" asks for no advertisement
    std::string key;       // "" writes no progress key
    std::variant<int64_t, std::string> value;
    Via via = Via::Direct;
    std::string scene; // the destination; with a loading scene, what its Levelname is set to
};

void go(const Script& from, const Route& route);

// Registers every scene-flow script type.
void registerFlowScripts(ScriptRegistry& registry);

} // namespace sky
