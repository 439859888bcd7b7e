#include <gtest/gtest.h>

#include <fstream>

#include "../flow/GameFixture.h"

namespace sky::test {
namespace {

using ConsoleFixture = GameFixture;

struct Counter : ScriptOf<Counter, Script> {
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType t = ScriptTypeBuilder<Counter>("Counter").op("Hit", &Counter::Hit).build();
        return t;
    }
    inline static int hits = 0;
    void Hit() { ++hits; }
};

TEST_F(ConsoleFixture, PlacementAnswersUseThreeDecimalsInWorldAndLocalTerms) {
    frames(70);
    ASSERT_EQ(run("load Loading"), "ok");
    frames(1);
    EXPECT_EQ(run("pos Bus"), "-16.000 0.000 1.600");
    EXPECT_EQ(run("lpos Bus"), "-16.000 0.000 1.600");
    EXPECT_EQ(run("rot Bus"), "-90.000 0.000 0.000");
    EXPECT_EQ(run("lpos WheelFL"), "-1.200 0.550 -3.200");
    EXPECT_EQ(run("pos WheelFL"), "-12.800 0.550 0.400") << "the wheel turns with the bus: its left is -z";
}

TEST_F(ConsoleFixture, LogReturnsOnlyNewLines) {
    run("log");
    game->engine().log().line("first");
    game->engine().log().line("second");
    EXPECT_EQ(run("log"), "first\nsecond\n.");
    EXPECT_EQ(run("log"), ".");
}

TEST_F(ConsoleFixture, PressGoesThroughTheTapPathAndReportsWhatStopsIt) {
    // A tiny screen in a scene of our own: a button, a panel over part of it, one off screen.
    game->engine().scripts().add(Counter::scriptTypeInfo());
    std::string dir = ::testing::TempDir() + "/console-press-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Buttons.json") << R"({"objects": [
      {"name": "Logic", "scripts": [{"type": "Counter"}]},
      {"name": "Canvas", "canvas": {}, "children": [
        {"name": "Go", "rect": {"size": [300, 100]}, "image": {"color": "#ffffff"},
         "button": {"onClick": {"target": "/Logic", "op": "Hit"}},
         "children": [{"name": "Label", "rect": {"anchor": "stretch"}, "text": {"text": "Go"}}]},
        {"name": "Away", "rect": {"size": [300, 100]}, "position": [0, -2000, 0], "image": {"color": "#ffffff"},
         "button": {"onClick": {"target": "/Logic", "op": "Hit"}}},
        {"name": "Under", "rect": {"size": [300, 100]}, "position": [0, 300, 0], "image": {"color": "#ffffff"},
         "button": {"onClick": {"target": "/Logic", "op": "Hit"}}},
        {"name": "Cover", "rect": {"size": [400, 200]}, "position": [0, 300, 0], "image": {"color": "#000000"}},
        {"name": "Dead", "rect": {"size": [100, 100]}, "position": [600, 0, 0], "image": {"color": "#ffffff"},
         "button": {"onClick": {"target": "/Logic", "op": "Hit"}, "interactable": false}}
      ]}]})";
    ComponentParsers parsers;
    addBuiltinParsers(parsers);
    SceneFiles files(dir, parsers);
    game->engine().world().destroyScene();
    ASSERT_EQ(files.load(game->engine(), "Buttons"), "");
    Counter::hits = 0;
    EXPECT_EQ(run("press Go"), "ok");
    EXPECT_EQ(Counter::hits, 1) << "a tap on the label reaches its button";
    EXPECT_EQ(game->recordedSound().played, (std::vector<Sound>{Sound::Click})) << "every button clicks";
    EXPECT_EQ(run("press Away"), "error: \"Away\" is off the screen");
    EXPECT_EQ(run("press Under"), "error: \"Under\" is covered by another element");
    EXPECT_EQ(run("press Dead"), "error: \"Dead\" is not interactable");
    EXPECT_EQ(run("press Label"), "error: \"Label\" has no button");
    EXPECT_EQ(run("press Ghost"), "error: no active object named \"Ghost\"");
    EXPECT_EQ(Counter::hits, 1);
    // A key that stands for a button (Escape for pause) finds it by its operation, among the buttons a
    // tap could reach: not off screen, not covered, not dead.
    EXPECT_TRUE(game->pressButtonFor({"Pause", "Hit"}));
    EXPECT_EQ(Counter::hits, 2);
    EXPECT_FALSE(game->pressButtonFor({"Pause", "Resume"}));
    game->engine().world().setActive(game->engine().world().find("Go"), false);
    EXPECT_FALSE(game->pressButtonFor({"Hit"}));
    EXPECT_EQ(Counter::hits, 2);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace sky::test
