/*
 * Turns a Route into calls on the game, with the stored key and the loading script's Levelname
 * both written before the scene is requested.
 */
#include "scripts/flow/Navigation.h"

#include "scripts/flow/GameConfigs.h"
#include "scripts/flow/Loading.h"

namespace sky {

void go(const Script& from, const Route& route) {
    if (!route.placement.empty())
        if (GameConfigs* configs = from.resolve(GameConfigs::Instance(from.slots())))
            configs->ShowAd(route.placement);
    if (!route.key.empty()) {
        ProgressStore& store = from.store();
        // A route's `{}` value holds int64_t 0, so it is the key alone that decides whether
        // anything is stored.
        if (auto* i = std::get_if<int64_t>(&route.value))
            store.setInt(route.key, *i);
        else
            store.setString(route.key, std::get<std::string>(route.value));
    }
    std::string scene = route.scene;
    switch (route.via) {
    case Route::Via::Loading:
        Loading::Levelname(from.slots()) = route.scene;
        scene = "Loading";
        break;
    case Route::Via::Loading1:
        Loading1::Levelname(from.slots()) = route.scene;
        scene = "Loading1";
        break;
    case Route::Via::Direct:
        break;
    }
    // This tests the scene requested now: for menuPlay that is "Loading1", not "LevelSelection". A
    // failed test skips only the load; the writes above stay done.
    if (!from.sceneExists(scene)) {
        from.log("error: the route leads to the scene \"" + scene + "\", which does not exist");
        return;
    }
    from.loadScene(scene);
}

void registerFlowScripts(ScriptRegistry& registry) {
    registry.add(GameConfigs::scriptTypeInfo());
    registry.add(Loading::scriptTypeInfo());
    registry.add(Loading1::scriptTypeInfo());
}

} // namespace sky
