#include "scripts/flow/GameConfigs.h"

#include "scripts/flow/Routes.h"

namespace sky {

ScriptHandle<GameConfigs>& GameConfigs::Instance(GameSlots& game) {
    return game.get<ScriptHandle<GameConfigs>>();
}

const ScriptType& GameConfigs::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<GameConfigs>("GameConfigs")
                                       .op("LoadMenu", &GameConfigs::LoadMenu)
                                       .op("RequestAd", &GameConfigs::RequestAd)
                                       .op("MoreGames", &GameConfigs::MoreGames)
                                       .build();
    return type;
}

void GameConfigs::awake() {
    // The startup scene loaded again (a console's `load`) brings a second copy: the first one stays the
    // only startup object, and the copy goes before it can start anything.
    ScriptHandle<GameConfigs>& instance = Instance(slots());
    if (GameConfigs* first = resolve(instance); first && first != this) {
        log("the startup object already exists; the copy in the reloaded startup scene is removed");
        destroy(gameObject());
        return;
    }
    instance = handleOf(*this);
    dontDestroyOnLoad(gameObject());
    try {
        ads().start(settings().ads);
    } catch (...) {
        log("advertising: the services did not start");
    }
}

void GameConfigs::start() {
    invoke("RequestAd", 0.2);
    invoke("LoadMenu", 1.0);
    if (!store().hasKey("isFirstTime")) store().setInt("isFirstTime", 1);
}

void GameConfigs::onDestroy() {
    ScriptHandle<GameConfigs>& instance = Instance(slots());
    if (instance.object == gameObject()) instance = {}; // a removed copy never held the slot
}

void GameConfigs::LoadMenu() {
    go(*this, routes::startupToMenu());
}

void GameConfigs::RequestAd() {
    try {
        ads().prepare();
    } catch (...) {
        log("advertising: could not prepare advertisements");
    }
}

void GameConfigs::ShowAd(const std::string& placement) noexcept {
    try {
        ads().show(placement);
    } catch (...) {
        try {
            log("advertising: could not show an advertisement for \"" + placement + "\"");
        } catch (...) {
        }
    }
}

void GameConfigs::MoreGames() {
    std::string error;
    if (addressOpener().open(settings().publisherPage, error)) return;
    // The address itself is a setting and stays out of the log.
    log("could not open the publisher's page: " + error);
}

} // namespace sky
