#pragma once
#include <string>
#include <vector>

#include "../flow/GameFixture.h"

namespace sky::test {

// Records each advertisement request with what a button had done by that moment: the loading scenes'
// targets, the level key and the scene on show. With no game given, the last two stay empty.
struct WitnessAds : AdsGateway {
    Game* game = nullptr;
    struct Seen {
        std::string placement, loading, loading1, currentLevel, scene;
    };
    std::vector<Seen> seen;
    void start(const AdsSettings&) override {}
    void prepare() override {}
    void show(const std::string& p) override {
        seen.push_back({p, Loading::Levelname, Loading1::Levelname,
                        game ? std::to_string(game->store().getInt("CurrentLevel")) : "",
                        game ? game->engine().activeScene() : ""});
    }
};

} // namespace sky::test
