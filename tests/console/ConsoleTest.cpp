#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "../flow/GameFixture.h"
#include "engine/core/Controls.h"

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

// Moves nothing: reports one body going 10 m/s and knows no other.
struct OneMovingBody : BodyControl {
    ObjectId body;
    bool hasBody(ObjectId id) const override { return id == body; }
    bool isKinematic(ObjectId) const override { return false; }
    void setKinematic(ObjectId, bool) override {}
    Vec3 velocity(ObjectId id) const override { return id == body ? Vec3(6, 0, -8) : Vec3(0); }
};

TEST_F(ConsoleFixture, PlaceDriveAndSpeedWorkTheBus) {
    boot("MainGameScene");
    frames(61); // the level controller switches the bus on 1 s into the scene
    EXPECT_EQ(run("place Bus1 10 0 -20 90"), "ok");
    EXPECT_EQ(run("pos Bus1"), "10.000 0.000 -20.000");
    EXPECT_EQ(run("rot Bus1"), "90.000 0.000 0.000");
    EXPECT_EQ(run("place Bus1 1 2 x 0"), "error: usage: place NAME X Y Z YAW");
    EXPECT_EQ(run("place Nobody 1 2 3 0"), "error: no active object named \"Nobody\"");

    EXPECT_EQ(run("drive -1 0.5 0.25"), "ok");
    game->driveInput() = {}; // what the devices wrote this frame
    frames(1);
    EXPECT_EQ(game->driveInput().throttle, -1.0f) << "held, in place of the devices";
    EXPECT_EQ(game->driveInput().steer, 0.5f);
    EXPECT_EQ(game->driveInput().brake, 0.25f);
    for (const char* bad : {"drive 2 0 0", "drive 0 -1.5 0", "drive 0 0 -0.1", "drive on", "drive 1 0"})
        EXPECT_EQ(run(bad), "error: usage: drive THROTTLE STEER BRAKE | drive off") << bad;
    EXPECT_EQ(run("drive off"), "ok");
    game->driveInput().throttle = 0.3f;
    frames(1);
    EXPECT_EQ(game->driveInput().throttle, 0.3f) << "the devices have the bus again";

    EXPECT_EQ(run("speed DriveCamera"), "error: \"DriveCamera\" has no rigid body");
    OneMovingBody physics;
    physics.body = game->engine().world().find("Bus1");
    game->engine().provide<BodyControl>(&physics);
    EXPECT_EQ(run("speed Bus1"), "36.0");
    game->engine().provide<BodyControl>(nullptr);
}

// The town has many doors, wheels and bodies: a bare name must say so instead of answering for one of
// them, and a path from the scene's roots names the one meant.
TEST_F(ConsoleFixture, ObjectsAreNamedByPathOrByANameOnlyOneActiveObjectHas) {
    boot("MainGameScene"); // level 1, bus 1
    frames(61);
    const std::string bus = "/World/Buses/Bus1";
    struct Case {
        std::string line, answer;
    } cases[] = {
        {"pos " + bus, run("pos Bus1")}, // a unique name answers as before
        {"rot " + bus, run("rot Bus1")},
        {"active " + bus + "/Door", "yes"},
        {"active /World/Buses/Bus3/Door", "no"}, // another bus, switched off
        {"active Nobody", "no"},
        {"lpos /World/Buses/Bus3/Door", "error: the object at \"/World/Buses/Bus3/Door\" is not active"},
        {"pos /World/Buses/Bus9", "error: no object at the path \"/World/Buses/Bus9\""},
        {"active /World/Buses/Bus9/Door", "error: no object at the path \"/World/Buses/Bus9/Door\""},
        {"text /", "error: no object at the path \"/\""},
        {"text " + bus, "error: \"" + bus + "\" has no text"},
        {"value /HUD/LifeBar", run("value LifeBar")},
        {"press " + bus, "error: \"" + bus + "\" has no button"},
        {"place " + bus + " 10 0 -20 90", "ok"},
        {"pos Bus1", "10.000 0.000 -20.000"},
        {"speed " + bus, run("speed Bus1")},
    };
    for (auto& c : cases)
        EXPECT_EQ(run(c.line), c.answer) << c.line;

    for (const char* line : {"lpos Door", "pos WheelFL", "rot Body", "active Door", "text Door", "value Door",
                             "press Door", "place Door 0 0 0 0", "speed Body"}) {
        std::string name = std::string(line).substr(std::string(line).find(' ') + 1);
        name = name.substr(0, name.find(' '));
        std::string answer = run(line);
        SCOPED_TRACE(std::string(line) + " answered " + answer);
        // "error: N active objects are named "Door" (/first/Door, /second/Door, ...); name one by its path"
        int count = 0;
        ASSERT_EQ(std::sscanf(answer.c_str(), "error: %d active objects are named", &count), 1);
        EXPECT_GT(count, 2);
        size_t open = answer.find(" ("), comma = answer.find(", ", open), end = answer.find(", ...)", comma);
        ASSERT_NE(end, std::string::npos);
        EXPECT_TRUE(answer.ends_with("); name one by its path"));
        std::string first = answer.substr(open + 2, comma - open - 2),
                    second = answer.substr(comma + 2, end - comma - 2);
        EXPECT_NE(first, second);
        for (const std::string& path : {first, second}) {
            EXPECT_TRUE(path.starts_with("/") && path.ends_with("/" + name)) << path;
            EXPECT_EQ(run("active " + path), "yes") << "each path named is one of them";
        }
    }
    // The bus's own door and wheel, wherever the bus goes, not a house's door or a car's wheel.
    auto numbers = [&](const std::string& line) {
        Vec3 v(1e9f);
        std::sscanf(run(line).c_str(), "%f %f %f", &v.x, &v.y, &v.z);
        return v;
    };
    for (const char* part : {"/Door", "/WheelFL"})
        EXPECT_LT(glm::distance(numbers("pos " + bus + part), Vec3(10, 0, -20)), 6.0f) << part;
    EXPECT_EQ(run("press /HUD/PauseBtn"), "ok");
    EXPECT_EQ(run("timescale"), "0");
}

// Until the level controller has set the level up, a cover hides the town seen from the camera's resting
// place; it takes no taps, so the pause button under it still works, and it fades once the bus is on.
TEST_F(ConsoleFixture, ACoverHidesTheGameplayViewUntilTheLevelIsSetUpAndTakesNoTaps) {
    boot("MainGameScene");
    frames(30);
    EXPECT_EQ(run("active /HUD/LevelCover"), "yes");
    ASSERT_EQ(run("press PauseBtn"), "ok") << "the cover lets the tap through";
    ASSERT_EQ(run("timescale"), "0");
    frames(120);
    EXPECT_EQ(run("active /HUD/LevelCover"), "yes") << "no level set up while paused";
    ASSERT_EQ(run("press ResumeBtn"), "ok");
    frames(31);
    EXPECT_EQ(run("active /HUD/LevelCover"), "yes") << "the bus comes on after a second of game time";
    frames(30);
    EXPECT_EQ(run("active /HUD/LevelCover"), "no") << "faded out once the bus is on";
}

// Without a window no device writes the input: letting go of the bus must leave it coasting, as a window
// with no key held does, not holding the last throttle.
TEST_F(ConsoleFixture, DriveOffAndAutopilotOffLetGoOfTheBus) {
    boot("MainGameScene");
    frames(61);
    auto speed = [&] { return std::stof(run("speed Bus1")); };
    // The autopilot from the level's start, then the held throttle on a long straight street.
    for (const char* start : {"autopilot on", "drive 1 0 0"}) {
        SCOPED_TRACE(start);
        ASSERT_EQ(run(start), "ok");
        ASSERT_EQ(run("wait 6"), "ok");
        float before = speed();
        ASSERT_GT(before, 10) << "the bus got going";
        ASSERT_EQ(run(std::string(start).starts_with("drive") ? "drive off" : "autopilot off"), "ok");
        ASSERT_EQ(run("wait 2"), "ok");
        EXPECT_EQ(game->driveInput().throttle, 0.0f);
        EXPECT_EQ(game->driveInput().steer, 0.0f);
        EXPECT_LT(speed(), before) << "coasting, not still driven";
        ASSERT_EQ(run("place Bus1 75 0 -275 0"), "ok");
    }
}

// A load leaves the pause behind, whoever asks for it: the menu's buttons slide in on game time.
TEST_F(ConsoleFixture, ASceneLoadedWhilePausedRunsAtNormalSpeed) {
    boot("MainGameScene");
    frames(61);
    ASSERT_EQ(run("press PauseBtn"), "ok");
    ASSERT_EQ(run("timescale"), "0");
    ASSERT_EQ(run("load Menu"), "ok");
    frames(1);
    EXPECT_EQ(run("timescale"), "1");
    ASSERT_EQ(run("wait 2"), "ok");
    EXPECT_EQ(run("press PlayBtn"), "ok");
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

TEST_F(ConsoleFixture, EveryCommandAnswersItsUsageWhenGivenTooFewOrTooManyWords) {
    std::set<std::string> names;
    for (const Console::Command& c : Console::commands()) {
        EXPECT_TRUE(names.insert(c.name).second) << "two rows named " << c.name;
        EXPECT_TRUE(std::string(c.usage).starts_with(std::string(c.name))) << c.usage;
        std::string usage = std::string("error: usage: ") + c.usage;
        auto line = [&](int args) {
            std::string l = c.name;
            for (int i = 0; i < args; ++i)
                l += " x";
            return l;
        };
        if (c.minArgs > 0) {
            EXPECT_EQ(run(line(c.minArgs - 1)), usage);
        }
        if (c.maxArgs != Console::kAnyArgs) {
            EXPECT_EQ(run(line(c.maxArgs + 1)), usage);
        }
    }
    EXPECT_TRUE(names.contains("set") && names.contains("quit") && names.contains("stats"));
    EXPECT_EQ(run("wait soon"), "error: usage: wait SECONDS") << "a bad argument answers the usage too";
    EXPECT_EQ(run("wait 1e300"), "error: at most a day of frames at once");
    EXPECT_EQ(run("stats"), "error: no frame timings here");
}

// Refuses every write, as a locked, read-only or full store does; reads find nothing.
struct RefusingStore final : ProgressStore {
    bool hasKey(std::string_view) const override { return false; }
    int64_t getInt(std::string_view) const override { return 0; }
    bool setInt(std::string_view, int64_t) override { return false; }
    std::string getString(std::string_view) const override { return ""; }
    bool setString(std::string_view, std::string_view) override { return false; }
};

TEST_F(ConsoleFixture, SetSaysWhenTheStoreRefusedTheWrite) {
    RefusingStore refusing;
    game->engine().provide<ProgressStore>(&refusing);
    for (const char* line : {"set TotalLevelsUnlocked 7", "set FailedReason TIME UP"}) {
        std::string answer = run(line);
        EXPECT_TRUE(answer.starts_with("error: ")) << line << " answered " << answer;
        EXPECT_NE(answer.find("refused"), std::string::npos) << answer;
    }
    EXPECT_EQ(run("get TotalLevelsUnlocked"), "(absent)");
    game->engine().provide<ProgressStore>(&game->store());
    EXPECT_EQ(run("set TotalLevelsUnlocked 7"), "ok");
    EXPECT_EQ(run("get TotalLevelsUnlocked"), "7");
}

TEST_F(ConsoleFixture, AnswersEchoInputShortAndOnOneLine) {
    using namespace std::string_literals;
    std::string huge(100'000'000, 'z');
    std::string first64(64, 'z');
    struct Case {
        std::string line, answer;
    } cases[] = {
        {huge, "error: unknown command \"" + first64 + "\"..."},
        {"bo\0gus"s, "error: unknown command \"bo\\x00gus\""},
        {"text a\x01\x7f\"b\\", "error: no active object named \"a\\x01\\x7F\\\"b\\\\\""},
        {"pos " + huge, "error: no active object named \"" + first64 + "\"..."},
        {"press Gh\0st"s, "error: no active object named \"Gh\\x00st\""},
        {"load No\x1bwhere", "error: no scene named \"No\\x1Bwhere\""},
        // Cut before a character of several bytes, never inside it.
        {std::string(63, 'a') + "\xc3\xa9", "error: unknown command \"" + std::string(63, 'a') + "\"..."},
        {"load " + std::string(63, 'a') + "\xc3\xa9",
         "error: no scene named \"" + std::string(63, 'a') + "\"..."},
    };
    for (auto& c : cases) {
        std::string answer = run(c.line);
        EXPECT_EQ(answer, c.answer) << c.line.substr(0, 80);
        EXPECT_LT(answer.size(), 120u);
    }
    // Words part at any white space; the value of set is the rest of the line after the key.
    for (const char* line : {"set\vNote a b", "set Note\fa b", "set\rNote\ta b\r\r"}) {
        ASSERT_EQ(run(line), "ok") << line;
        EXPECT_EQ(run("get Note"), "a b") << line;
    }
    // A stored text comes back with its control characters escaped, so the answer stays one line.
    ASSERT_EQ(run("set Note a\0b"s), "ok");
    EXPECT_EQ(run("get Note"), "a\\x00b");
}

} // namespace
} // namespace sky::test
