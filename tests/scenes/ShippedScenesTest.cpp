// Every scene the game ships loads with the game's keys and scripts: whatever the loader refuses (a value
// outside its key's range, a route that cannot be driven) is refused in scene data we never ship.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameComponents.h"
#include "engine/data/SceneFiles.h"
#include "scripts/flow/Navigation.h"
#include "scripts/gameplay/GameplayScripts.h"
#include "scripts/screens/ScreenScripts.h"

namespace sky::test {
namespace {

TEST(ShippedScenes, EverySceneAndThePrefabsItUsesLoad) {
    ComponentParsers parsers;
    addGameComponents(parsers);
    const std::string root = SKYPORT_SOURCE_DIR "/scenes";
    SceneFiles files(root, parsers);
    int scenes = 0;
    for (auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        Engine engine;
        engine.log().setEcho(false);
        registerFlowScripts(engine.scripts());
        registerGameplayScripts(engine.scripts());
        registerScreenScripts(engine.scripts());
        EXPECT_EQ(files.load(engine, entry.path().stem().string()), "") << entry.path();
        ++scenes;
    }
    EXPECT_GE(scenes, 10); // Startup, Menu, the selections, the loading screens, the game and its ends
}

} // namespace
} // namespace sky::test
