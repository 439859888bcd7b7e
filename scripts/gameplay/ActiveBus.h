#pragma once
#include <vector>

#include "scripts/platform/Script.h"

namespace sky {

// The bus that the level controller switched on: the first of `buses` that is active, or none before
// the level is set up.
inline ObjectId activeBus(const Script& script, const std::vector<ObjectId>& buses) {
    for (ObjectId bus : buses)
        if (script.activeInHierarchy(bus)) return bus;
    return {};
}

} // namespace sky
