// Every scene the game ships loads with the game's keys and scripts: whatever the loader refuses (a value
// outside its key's range, a route that cannot be driven) is refused in scene data we never ship.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/GameComponents.h"
#include "engine/data/SceneFiles.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/DriveControls.h"
#include "engine/ui/UiLayout.h"
#include "scripts/flow/Navigation.h"
#include "scripts/gameplay/GameplayScripts.h"
#include "scripts/screens/ScreenScripts.h"

namespace sky::test {
namespace {

// Each scene file the game ships, loaded with the game's keys and scripts into an engine of its own:
// `check` gets the engine and the file, with what the loader answered ("" when it loaded).
void eachShippedScene(
    const std::function<void(Engine&, const std::filesystem::path&, const std::string&)>& check) {
    ComponentParsers parsers;
    addGameComponents(parsers);
    const std::string root = SKYPORT_SOURCE_DIR "/scenes";
    SceneFiles files(root, parsers);
    for (auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        Engine engine;
        engine.log().setEcho(false);
        registerFlowScripts(engine.scripts());
        registerGameplayScripts(engine.scripts());
        registerScreenScripts(engine.scripts());
        check(engine, entry.path(), files.load(engine, entry.path().stem().string()));
    }
}

// Every part of the scene's UI shown (pages, pop-ups, both kinds of steering), laid out on `screen`.
void layoutEverything(World& world, Vec2 screen, UiLayout& layout) {
    world.forEach([&](ObjectId id, GameObject& o) {
        if (!o.activeSelf()) world.setActive(id, true);
    });
    layout.compute(world, screen);
}

TEST(ShippedScenes, EverySceneAndThePrefabsItUsesLoad) {
    int scenes = 0;
    eachShippedScene([&](Engine&, const std::filesystem::path& file, const std::string& error) {
        EXPECT_EQ(error, "") << file;
        ++scenes;
    });
    EXPECT_GE(scenes, 10); // Startup, Menu, the selections, the loading screens, the game and its ends
}

// Every text a scene file writes fits its box on a 1920x1080 screen with every part of the UI shown: the
// layout would cut a longer one with an ellipsis, which no shipped text should need.
TEST(ShippedScenes, EveryTextFitsItsBox) {
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.build("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                            "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error))
        << error;
    int texts = 0;
    eachShippedScene([&](Engine& engine, const std::filesystem::path& file, const std::string& loadError) {
        ASSERT_EQ(loadError, "") << file;
        World& world = engine.world();
        UiLayout layout;
        layoutEverything(world, Vec2(1920, 1080), layout);
        TextBlock block;
        for (const UiLayout::Element& e : layout.elements()) {
            const UiText* t = world.at(e.id).get<UiText>();
            if (!t || t->text.empty()) continue;
            layoutText(atlas.face(t->bold), t->text, {t->fontSize * e.scale, t->align, t->wrap},
                       e.rect.size(), block);
            ++texts;
            if (!block.cut) continue;
            TextBlock whole; // how wide its lines are with no box to fit
            layoutText(atlas.face(t->bold), t->text, {t->fontSize * e.scale, t->align, false}, Vec2(1e6f),
                       whole);
            ADD_FAILURE() << file.filename().string() << ": " << world.at(e.id).name() << " \"" << t->text
                          << "\" is cut in a box of " << e.rect.size().x << " x " << e.rect.size().y
                          << "; its widest line is "
                          << *std::max_element(whole.lineWidths.begin(), whole.lineWidths.end()) << " px";
        }
    });
    EXPECT_GT(texts, 50);
}

// A phone held sideways: 800 x 360 CSS pixels drawn at a pixel ratio of 2, so the game's screen is
// 1600 x 720. A finger needs a target of 44 CSS pixels each way, and an eye text of 12 CSS pixels, the
// text's font size (its em height, as a page's CSS font-size gives it; capitals stand about 0.73 of it).
TEST(ShippedScenes, EveryButtonTakesAFingerAndEveryTextReadsOnAPhone) {
    constexpr float kPixelRatio = 2;
    constexpr float kMinTarget = 44; // CSS pixels, width and height
    constexpr float kMinText = 12;   // CSS pixels of font size
    int buttons = 0;
    eachShippedScene([&](Engine& engine, const std::filesystem::path& file, const std::string& loadError) {
        ASSERT_EQ(loadError, "") << file;
        World& world = engine.world();
        UiLayout layout;
        layoutEverything(world, Vec2(800, 360) * kPixelRatio, layout);
        for (const UiLayout::Element& e : layout.elements()) {
            const GameObject& o = world.at(e.id);
            std::string where = file.filename().string() + ": " + world.path(e.id);
            if (o.get<UiButton>() || o.get<UiDriveControl>()) {
                ++buttons;
                Vec2 css = e.rect.size() / kPixelRatio;
                EXPECT_TRUE(css.x >= kMinTarget && css.y >= kMinTarget)
                    << where << " takes taps on " << css.x << " x " << css.y << " CSS px";
            }
            if (const UiText* t = o.get<UiText>()) { // an empty one is filled in play
                float css = t->fontSize * e.scale / kPixelRatio;
                EXPECT_GE(css, kMinText) << where << " \"" << t->text << "\" is " << css << " CSS px";
            }
        }
    });
    EXPECT_GT(buttons, 20);
}

} // namespace
} // namespace sky::test
