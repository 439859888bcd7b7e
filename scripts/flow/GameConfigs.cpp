#include "scripts/flow/GameConfigs.h"

#include "scripts/flow/Routes.h"

namespace sky {

GameConfigs* GameConfigs::Instance = nullptr;

const ScriptType& GameConfigs::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<GameConfigs>("GameConfigs")
                                       .op("LoadMenu", &GameConfigs::LoadMenu)
                                       .op("RequestAd", &GameConfigs::RequestAd)
                                       .op("MoreGames", &GameConfigs::MoreGames)
                                       .build();
    return type;
}

void GameConfigs::awake() {
    Instance = this;
    dontDestroyOnLoad(gameObject());
    if (auto* ads = engine().service<AdsGateway>()) {
        try {
            ads->start(settings().ads);
        } catch (...) {
            log("advertising: the services did not start");
        }
    }
}

void GameConfigs::start() {
    invoke("RequestAd", 0.2);
    invoke("LoadMenu", 1.0);
    if (!store().hasKey("isFirstTime")) store().setInt("isFirstTime", 1);
}

void GameConfigs::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void GameConfigs::LoadMenu() { go(*this, routes::startupToMenu()); }

void GameConfigs::RequestAd() {
    auto* ads = engine().service<AdsGateway>();
    if (!ads) return;
    try {
        ads->prepare();
    } catch (...) {
        log("advertising: could not prepare advertisements");
    }
}

void GameConfigs::ShowAd(const std::string& placement) noexcept {
    try {
        if (auto* ads = engine().service<AdsGateway>()) ads->show(placement);
    } catch (...) {
        try {
            log("advertising: could not show an advertisement for \"" + placement + "\"");
        } catch (...) {
        }
    }
}

void GameConfigs::MoreGames() {
    auto* opener = engine().service<AddressOpener>();
    std::string error = "no way to open addresses here";
    if (opener && opener->open(settings().publisherPage, error)) return;
    // The address itself is a setting and stays out of the log.
    log("could not open the publisher's page: " + error);
}

} // namespace sky
