#pragma once
#include "engine/data/ComponentKeys.h"
#include "engine/physics/PhysicsParsers.h"
#include "engine/vehicle/VehicleTuning.h"

namespace sky {

// Every component key the game's scene files may use: what the game, its tools and its benchmarks read
// scenes with, so they all accept the same files.
inline void addGameComponents(ComponentParsers& parsers) {
    addBuiltinParsers(parsers);
    addPhysicsParsers(parsers);
    parsers.add<VehicleTuning>("vehicle");
}

} // namespace sky
