#pragma once
#include <functional>
#include <map>
#include <string>

#include "../ObjectPath.h"
#include "../flow/GameFixture.h"
#include "engine/core/Engine.h"
#include "scripts/gameplay/PassengerWalkers.h"

namespace sky::test {

// Every level's drop-off stand: beside the aircraft's steps, the bus facing west along the fuselage.
inline const Vec3 kDropStand{16.2f, 0, -271.5f};
constexpr float kDropStandYaw = 90;

// The real game, headless, in the gameplay scene with a chosen level and bus.
struct SceneFixture : GameFixture {
    World& world() { return game->engine().world(); }
    // An object by its path from a root ("World/Buses/Bus1"), active or not.
    ObjectId at(const std::string& path) { return objectAtPath(world(), path); }
    template <class T> T* get(ObjectId id) { return world().valid(id) ? world().at(id).get<T>() : nullptr; }
    // The component T of `id`, which the test expects: a missing one fails the test instead of crashing it.
    template <class T> T& component(ObjectId id) {
        return componentOf<T>(world(), id, "that the test expects");
    }
    // Level `level` with bus `bus`, 1.7 s after the scene came in: the level and the bus are on.
    void play(int level, int bus) {
        ASSERT_EQ(run("set CurrentLevel " + std::to_string(level)), "ok");
        ASSERT_EQ(run("set CurrentBus " + std::to_string(bus)), "ok");
        boot("MainGameScene");
        frames(100);
    }
    // Every object under `id` (itself included) that is active in the hierarchy.
    void eachActive(ObjectId id, const std::function<void(ObjectId)>& fn) {
        if (!world().valid(id) || !world().activeInHierarchy(id)) return;
        fn(id);
        for (ObjectId c : world().at(id).children())
            eachActive(c, fn);
    }
    std::map<std::string, int> activeNames() {
        std::map<std::string, int> n;
        for (ObjectId r : world().roots())
            eachActive(r, [&](ObjectId id) { ++n[world().at(id).name()]; });
        return n;
    }
};

} // namespace sky::test
