#pragma once
#include <string>

#include "engine/core/World.h"

namespace sky::test {

// An object by its path from a root ("World/Buses/Bus1"), active or not; none when nothing is there.
inline ObjectId objectAtPath(const World& world, const std::string& path) {
    ObjectId id;
    size_t from = 0;
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (!id) {
            for (ObjectId r : world.roots())
                if (world.valid(r) && world.at(r).name() == part) id = r;
        } else {
            id = world.childByName(id, part);
        }
        if (!id || slash == std::string::npos) break;
        from = slash + 1;
    }
    return id;
}

} // namespace sky::test
