#pragma once
#include <stdexcept>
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

// Something a test expected to be there is not: thrown by the helpers below, so that the test framework
// fails the running test with the message and goes on to the next test instead of the whole test binary
// crashing on a null.
struct Missing : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `*p`, which the test expects to exist; `what` names it in the failure.
template <class T> T& expected(T* p, const std::string& what) {
    if (!p) throw Missing(what + " is missing");
    return *p;
}

// The component C of an object the test expects to be there with it (World or const World).
template <class C, class W> auto& componentOf(W& world, ObjectId id, const std::string& what) {
    if (!world.valid(id)) throw Missing("no object " + what);
    return expected(world.at(id).template get<C>(), "the expected component of " + world.path(id));
}

} // namespace sky::test
