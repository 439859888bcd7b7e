#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../ObjectPath.h"
#include "../TestFolder.h"
#include "app/Console.h"
#include "app/Game.h"
#include "scripts/flow/GameConfigs.h"
#include "scripts/flow/Loading.h"

namespace sky::test {

// The real game, headless, on the real scene files, with its progress store in a fresh folder.
struct GameFixture : ::testing::Test {
    std::filesystem::path dataDir;
    std::unique_ptr<Game> game;
    std::unique_ptr<Console> console;

    void SetUp() override {
        dataDir = freshTestFolder("skyport");
        boot();
    }
    void TearDown() override {
        console.reset();
        game.reset();
        std::filesystem::remove_all(dataDir);
    }
    void boot(const std::string& startScene = "Startup") {
        console.reset();
        game.reset();
        GameOptions o;
        o.headless = true;
        o.dataDir = dataDir.string();
        o.seed = 1;
        o.startScene = startScene;
        game = std::make_unique<Game>(o);
        std::string err;
        ASSERT_TRUE(game->boot(err)) << err;
        game->engine().log().setEcho(false);
        console = std::make_unique<Console>(
            *game, Console::Host{[this](double s) { game->frame(s); }, nullptr, nullptr});
    }
    std::string run(const std::string& cmd) { return console->execute(cmd); }
    // The loading scenes' targets in the running game.
    std::string& loadingTarget() { return Loading::Levelname(game->engine().slots()); }
    std::string& loading1Target() { return Loading1::Levelname(game->engine().slots()); }
    // The startup object, if it still exists.
    GameConfigs* configs() {
        World& w = game->engine().world();
        ObjectId id = GameConfigs::Instance(game->engine().slots()).object;
        return w.valid(id) ? w.at(id).get<GameConfigs>() : nullptr;
    }
    GameConfigs& startupObject() { return expected(configs(), "the startup object"); }
    void frames(int n) { ASSERT_EQ(run("frames " + std::to_string(n)), "ok"); }
    std::string scene() { return run("scene"); }
    // Frames until the active scene changes (at most `limit`); returns how many ran.
    int framesUntilSceneChanges(int limit = 2000) {
        std::string start = scene();
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (scene() != start) return i;
        }
        return -1;
    }
};

} // namespace sky::test
