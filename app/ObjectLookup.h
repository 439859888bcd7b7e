#pragma once
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace sky {

// How the console and the autopilot name an object: a path from the scene's roots, as scene files write
// references ("/World/Buses/Bus3/Door"), or a bare name that exactly one active object has.
bool isObjectPath(std::string_view nameOrPath);

// The object named: for a bare name, the one active object of that name; for a path, the live object
// there, active or not. None otherwise, with `why` saying so: no such object, or how many active objects
// share the name and two of their paths, so that a script never reads the wrong one unawares.
ObjectId lookupObject(const World& world, std::string_view nameOrPath, std::string& why);

// As lookupObject, but an object that is not active in the hierarchy is an error too.
ObjectId lookupActiveObject(const World& world, std::string_view nameOrPath, std::string& why);

} // namespace sky
