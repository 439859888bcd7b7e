/*
 * Runs the built game as a separate process and judges it from outside: by its exit code, its
 * answers on standard output, its messages on standard error and the files it leaves behind. Each
 * test hands runGame a list of arguments and a whole script of console commands, then reads the
 * result once the process has ended. Runs within one test that name the same data folder share its
 * progress store, which is how a restart is played through. Exit code 0 stands for a normal end, 2
 * for bad arguments and 1 for a game that could not go on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../TestFolder.h"
#include "RunProcess.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder and removes it afterwards, so no progress store carries over from
// one test to the next. The arguments from headless() keep the store in the data subfolder, with
// the test's own options after them.
struct ProcessFixture : ::testing::Test {
    fs::path dir;
    void SetUp() override { dir = freshTestFolder("skyport-proc"); }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> headless(std::vector<std::string> more = {}) {
        std::vector<std::string> a{"--headless", "--data-dir", (dir / "data").string()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

TEST_F(ProcessFixture, BadArgumentsGetOneClearLine) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--seed", "abc"}, "--seed needs a whole number"},
        {{"--seed"}, "--seed needs a value"},
        {{"--window", "10x"}, "--window needs a size like 1280x720"},
        {{"--fps", "0"}, "--fps needs a number from 1 to 1000"},
        {{"--msaa", "3"}, "--msaa needs 0, 2, 4 or 8"},
        {{"--headless", "--script", "x.txt"}, "Use one of them"},
        {{"--ads-app-key-x=SECRET"}, "unknown option \"--ads-app-key-x\""},
        {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
    };
    for (auto& c : cases) {
        ProcessResult r = runGame(c.args, "");
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.find("SECRET"), std::string::npos) << r.err;
    }
    // The same kind of option spelled correctly is accepted in its NAME=VALUE form, so the
    // refusals above do not come from the equals sign.
    ProcessResult keyed =
        runGame({"--headless", "--ads-app-key=SECRET", "--data-dir=" + (dir / "data").string()}, "quit\n");
    EXPECT_EQ(keyed.exitCode, 0) << keyed.err;
    EXPECT_TRUE(fs::exists(dir / "data" / "progress.db")) << "--data-dir=DIR keeps the store there";
}

TEST_F(ProcessFixture, EveryCommandGetsExactlyOneAnswerAndEndOfInputExitsZero) {
    // Eighteen lines go in, the blank one included, and eighteen answers must come out in the same
    // order, so a script can pair them by position. There is no quit at the end: the input simply
    // runs out.
    ProcessResult r =
        runGame(headless(), "scene\nbogus 1 2\nwait -1\nframes x\nactive GameConfigs\n\n"
                            "text Nothing\nget CurrentLevel\nset FailedReason TIME UP...\n"
                            "get FailedReason\nset CurrentLevel 3\nget CurrentLevel\ntimescale\n"
                            "press Nothing\nload Nowhere\nshot x.png\nlog\npos GameConfigs\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The value "TIME UP..." contains a space and comes back whole, so set takes the rest of the
    // line as the value. The lone dot is what log answers here.
    std::vector<std::string> expected = {
        "Startup",
        "error: unknown command \"bogus\"",
        "error: usage: wait SECONDS",
        "error: usage: frames N",
        "yes",
        "error: empty command",
        "error: no active object named \"Nothing\"",
        "(absent)",
        "ok",
        "TIME UP...",
        "ok",
        "3",
        "1",
        "error: no active object named \"Nothing\"",
        "error: no scene named \"Nowhere\"",
        "error: no window to take a screenshot of (run with --script)",
        ".",
        "0.000 0.000 0.000",
    };
    EXPECT_EQ(r.outLines(), expected);
}

TEST_F(ProcessFixture, ProgressSurvivesARestartAndQuitExitsZero) {
    // Four commands but three answers: the scene after quit must stay unanswered.
    ProcessResult first = runGame(headless(), "frames 1\nset TotalLevelsUnlocked 7\nquit\nscene\n");
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.outLines(), (std::vector<std::string>{"ok", "ok", "ok"})) << "nothing runs after quit";
    ProcessResult second = runGame(headless(), "get TotalLevelsUnlocked\nget isFirstTime\n");
    EXPECT_EQ(second.outLines(), (std::vector<std::string>{"7", "1"}));
}

TEST_F(ProcessFixture, ABadStoreFileIsMovedAsideWithOneLine) {
    fs::create_directories(dir / "data");
    // Plain text where the store is expected. The game must still start, answer as for a new
    // player and keep the old file under a new name.
    std::ofstream(dir / "data" / "progress.db") << "this is not a store";
    ProcessResult r = runGame(headless(), "frames 1\nget isFirstTime\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.outLines(), (std::vector<std::string>{"ok", "1"}));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("moved it to"), std::string::npos) << r.err;
    int moved = 0;
    // The comparison adds 1 for each matching name, so exactly one file may have been moved aside.
    for (auto& e : fs::directory_iterator(dir / "data"))
        moved += e.path().filename().string().starts_with("progress.db.bad-");
    EXPECT_EQ(moved, 1);
}

TEST_F(ProcessFixture, MissingOrBadScenesStopTheGameWithTheReason) {
    ProcessResult missing = runGame(headless({"--scenes", (dir / "none").string()}), "scene\n");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no scene named \"Startup\""), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("Startup.json"), std::string::npos) << missing.err;

    // The start-up is fine; the menu it leads to is broken: the console says why and the game stops.
    fs::path scenes = dir / "scenes";
    fs::create_directories(scenes);
    fs::copy_file(fs::path(SKYPORT_SOURCE_DIR) / "scenes" / "Startup.json", scenes / "Startup.json");
    // The line breaks in this text matter: the unknown script type stands on its third line, which
    // is the 3 in the message expected below.
    std::ofstream(scenes / "Menu.json")
        << "{\"objects\": [\n {\"name\": \"M\",\n  \"scripts\": [{\"type\": \"Nope\"}]}]}";
    ProcessResult bad = runGame(headless({"--scenes", scenes.string()}), "wait 2\nscene\n");
    EXPECT_EQ(bad.exitCode, 1);
    auto lines = bad.outLines();
    // The wait runs into the broken menu and gets the error as its answer; the scene command after
    // it gets none, because the game has stopped.
    ASSERT_EQ(lines.size(), 1u) << bad.out;
    EXPECT_EQ(lines[0], "error: " + (scenes / "Menu.json").string() + ":3: /M: unknown script type \"Nope\"");
}

TEST_F(ProcessFixture, WithoutADisplayTheWindowedGameSaysSoAndStops) {
    std::ofstream(dir / "run.txt") << "frames 1\nquit\n";
    // These arguments leave out --headless, and the commands come from a script file, so the game
    // needs a window and standard input stays empty.
    std::vector<std::string> args{"--script", (dir / "run.txt").string(), "--data-dir",
                                  (dir / "data").string()};
    // Empty counts as unset; a display that is not there makes SDL fall back to a driver that shows nothing.
    for (const char* display : {"DISPLAY=", "DISPLAY=:9876"}) {
        ProcessResult r = runGame(args, "", {display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
        EXPECT_EQ(r.exitCode, 1) << display << ": " << r.err;
        EXPECT_NE(r.err.find("no display to open a window on"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "no command runs";
    }
    // A driver named by the user is what they asked for, even one that shows nothing.
    ProcessResult chosen = runGame(args, "", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen"});
    // Only the missing message is checked, not the exit code, so the run may still end in some
    // other way.
    EXPECT_EQ(chosen.err.find("no display"), std::string::npos) << chosen.err;
}

TEST_F(ProcessFixture, SameSeedAndInputsGiveTheSameRun) {
    std::string script = "frames 1\nload Loading\nwait 2.5\npos Bus\ntext LoadingText\nwait 2\nscene\n";
    ProcessResult a = runGame(headless({"--seed", "11"}), script);
    // The first run leaves a store behind; without removing it the second would not start from the
    // same state.
    fs::remove_all(dir / "data");
    ProcessResult b = runGame(headless({"--seed", "11"}), script);
    EXPECT_EQ(a.out, b.out);
    // Seven commands, seven answers: this rules out two runs that match only because both broke
    // off early.
    EXPECT_EQ(a.outLines().size(), 7u);
}

} // namespace
} // namespace sky::test
