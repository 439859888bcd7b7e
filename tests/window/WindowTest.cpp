/*
 * Runs the game as a separate process with a real window and judges it by its exit code, its
 * output and the pictures it saves. Four of the tests hand it a script, through a file or a FIFO,
 * and match the reply lines to the commands by position; the fifth starts it with no display.
 * Saved shots go through readPng to the pixel measures at the top. For interface elements, a
 * second game run headless in this process supplies the rectangle in which the windowed picture is
 * measured.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "../console/RunProcess.h"
#include "../flow/GameFixture.h"
#include "PngImage.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

// Share of pixels in a rectangle that pass a test.
template <class F> float share(const Image& img, ScreenRect r, F pass) {
    // The rectangle is clipped to the image and its corners are cut to whole pixels, with min
    // included and max left out. {0,0} to {1280,120} on a 1280x720 shot therefore covers 153600
    // pixels.
    int hit = 0, all = 0;
    for (int y = std::max(0, int(r.min.y)); y < std::min(img.h, int(r.max.y)); ++y)
        for (int x = std::max(0, int(r.min.x)); x < std::min(img.w, int(r.max.x)); ++x, ++all)
            hit += pass(img.at(x, y));
    // A rectangle that is empty or lies outside the image gives 0, so a "greater than" check on it
    // fails, but a "less than" check passes.
    return all ? float(hit) / float(all) : 0;
}

// Length of the diagonal of the colour box around a sample of every seventh pixel both ways. One
// flat colour gives 0; black and white together give about 1.73. The channels are tracked apart,
// so the corners need not be colours that occur in the picture.
float spread(const Image& img) {
    // The corners start the wrong way round, so that the first sample replaces both. This needs an
    // image with at least one pixel.
    Vec3 lo(1), hi(0);
    for (int y = 0; y < img.h; y += 7)
        for (int x = 0; x < img.w; x += 7) {
            lo = glm::min(lo, img.at(x, y));
            hi = glm::max(hi, img.at(x, y));
        }
    return glm::length(hi - lo);
}

bool whiteish(Vec3 c) {
    return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
}
// The limit on blue keeps white out: (0.95, 0.75, 0.1) passes, (1, 1, 1) does not.
bool yellowish(Vec3 c) {
    return c.r > 0.7f && c.g > 0.5f && c.b < 0.35f;
}

// Where the headless layout puts an element on a screen of this size, for the real scene file.
struct Placement : GameFixture {
    // googletest leaves TestBody pure virtual; an empty one lets layoutRect create the fixture by
    // hand.
    void TestBody() override {}
};

// Starts a headless game, brings up the scene and returns the element's rectangle for that screen
// size. googletest does not drive this fixture, so SetUp and TearDown are called here, and the
// rectangle is copied out before TearDown. An element the layout does not know gives a default
// rectangle.
ScreenRect layoutRect(const std::string& scene, const std::string& object, Vec2 screen) {
    Placement p;
    p.SetUp();
    if (scene != "Startup") { // the game starts there
        p.run("load " + scene);
        p.frames(1);
    }
    p.game->layoutUi(screen);
    const auto* e = p.game->layout().find(p.game->engine().world().find(object));
    ScreenRect r = e ? e->rect : ScreenRect{};
    p.TearDown();
    return r;
}

// In a window a requested scene comes in the second frame: the first reads its files.
TEST(Window, StartupAndLoadingScenesDrawWhatTheyShould) {
    // The process id keeps test processes running side by side out of each other's files. A failed
    // ASSERT returns before remove_all, so the directory and its shots then stay.
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-window-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string script = "shot " + (dir / "startup.png").string() +
                         "\nwait 1.1\nscene\nload Loading\nframes 1\nwait 1.5\nshot " +
                         (dir / "loading-early.png").string() + "\nwait 1.7\ntext LoadingText\nshot " +
                         (dir / "loading.png").string() + "\nload Loading1\nframes 2\nscene\nshot " +
                         (dir / "loading1.png").string() + "\n";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(dir / "script.txt") << script;
    ProcessResult r = runGame({"--script", (dir / "script.txt").string(), "--window", "1280x720",
                               "--data-dir", (dir / "data").string()},
                              "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.outLines();
    // One reply per command, counted from 0: "scene" is the third command, so its answer is
    // lines[2]. A command added to the script shifts the later indices and this count.
    ASSERT_EQ(lines.size(), 14u) << r.out << r.err;
    EXPECT_EQ(lines[2], "Menu");
    EXPECT_EQ(lines[8], "LOADING...");
    EXPECT_EQ(lines[12], "Loading1");

    for (const char* name : {"startup.png", "loading-early.png", "loading.png", "loading1.png"}) {
        Image img = readPng(dir / name);
        EXPECT_EQ(img.w, 1280) << name;
        EXPECT_EQ(img.h, 720) << name;
        if (std::string(name) != "loading1.png") {
            EXPECT_GT(spread(img), 0.5f) << name << " is not blank";
        }
    }

    Image loading = readPng(dir / "loading.png");
    ScreenRect caption = layoutRect("Loading", "LoadingText", Vec2(1280, 720));
    // The shares below mean something only over a caption that was found and has a real width.
    ASSERT_GT(caption.size().x, 100);
    EXPECT_GT(share(loading, caption, whiteish), 0.05f)
        << "the caption's letters are where the layout puts them";
    // The top band must stay mostly free of white; otherwise a picture that is white all over
    // would pass the caption check.
    ScreenRect sky{{0, 0}, {1280, 120}};
    EXPECT_LT(share(loading, sky, whiteish), 0.2f);
    Image early = readPng(dir / "loading-early.png");
    // Both shots are measured in the same rectangle, about 1.5 s and 3.2 s into the scene, so only
    // the picture differs.
    EXPECT_LT(share(early, caption, whiteish), share(loading, caption, whiteish)) << "fewer letters 1.5 s in";
    EXPECT_GT(share(loading, ScreenRect{{0, 200}, {1280, 600}}, yellowish), 0.01f)
        << "the yellow bus is on screen";

    Image startup = readPng(dir / "startup.png");
    ScreenRect title = layoutRect("Startup", "Title", Vec2(1280, 720));
    EXPECT_GT(share(startup, title, whiteish), 0.05f) << "the title shows";
    fs::remove_all(dir);
}

// Mean colour distance over every fifth pixel both ways, within the area the two images share.
// Identical pictures give exactly 0; a shift of 0.05 in all three channels gives about 0.087, just
// over the 0.08 used below for another view.
float difference(const Image& a, const Image& b) {
    float sum = 0;
    int n = 0;
    for (int y = 0; y < std::min(a.h, b.h); y += 5)
        for (int x = 0; x < std::min(a.w, b.w); x += 5, ++n)
            sum += glm::length(a.at(x, y) - b.at(x, y));
    return n ? sum / float(n) : 0;
}

// Level 1 in the window, the bus placed where the driving would take it: the driving camera behind the
// bus, the park camera during boarding, the aircraft camera during the departure.
TEST(Window, TheGameplaySceneDrawsThroughEachOfItsCameras) {
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-window-play-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto shot = [&](const char* name) { return "shot " + (dir / name).string() + "\n"; };
    std::string script = "set CurrentLevel 1\nset CurrentBus 1\nwait 1.2\nload MainGameScene\nwait 2.2\n"
                         "press HelpOKBtn\ndrive 1 0 0\nwait 2\n" +
                         shot("driving.png") +
                         "drive 0 0 0\nplace Bus1 2.5 0 40 0\nframes 10\npress ParkButton\nwait 1.5\n"
                         "active ParkCamera\n" +
                         shot("boarding.png") +
                         "wait 10\nplace Bus1 16.2 0 -271.5 90\nframes 10\npress DropButton\nwait 2\n"
                         "active FlightCam\n" +
                         shot("departure.png") + "wait 3\nscene\n";
    std::ofstream(dir / "script.txt") << script;
    // A small window without antialiasing: the software renderer draws every frame of it.
    ProcessResult r = runGame({"--script", (dir / "script.txt").string(), "--window", "480x270", "--msaa",
                               "0", "--data-dir", (dir / "data").string(), "--seed", "3"},
                              "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.outLines();
    ASSERT_EQ(lines.size(), 25u) << r.out << r.err;
    for (size_t i = 0; i < lines.size(); ++i) {
        // These three commands are questions (two "active", one "scene") and answer with a value;
        // the others must answer "ok".
        if (i != 14 && i != 21 && i != 24) {
            EXPECT_EQ(lines[i], "ok") << i << ": " << lines[i];
        }
    }
    EXPECT_EQ(lines[14], "yes") << "the park camera is on during boarding";
    EXPECT_EQ(lines[21], "yes") << "the aircraft camera is on during the departure";
    EXPECT_EQ(lines[24], "LevelComplete");

    Image driving = readPng(dir / "driving.png"), boarding = readPng(dir / "boarding.png"),
          departure = readPng(dir / "departure.png");
    for (const Image* img : {&driving, &boarding, &departure}) {
        EXPECT_EQ(img->w, 480);
        EXPECT_GT(spread(*img), 0.5f) << "not blank";
    }
    // The box is 70 by 110 pixels around the middle column, x = 240, so more than 2310 of its 7700
    // pixels must be yellow.
    EXPECT_GT(share(driving, ScreenRect{{205, 100}, {275, 210}}, yellowish), 0.3f)
        << "the yellow bus stands in the middle of the driving view, seen from high behind";
    EXPECT_GT(difference(driving, boarding), 0.08f) << "the park camera shows another view";
    EXPECT_GT(difference(boarding, departure), 0.08f) << "and so does the aircraft camera";
    fs::remove_all(dir);
}

// The software renderer takes the low quality by itself; asked for high, it draws the full look. Both show
// the same picture of the same moment, apart from the antialiased edges and the softer shadows.
TEST(Window, BothQualitiesShowTheSamePictureAndStatsSayWhichIsInUse) {
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-window-quality-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::map<std::string, Image> shots;
    // Empty means no --quality option, so the game chooses. The three runs share script and seed
    // but have separate data directories, so nothing one run saves reaches the next.
    for (std::string quality : {"", "low", "high"}) {
        std::string name = quality.empty() ? "auto" : quality;
        std::string script =
            "set CurrentLevel 1\nset CurrentBus 1\nwait 1.2\nload MainGameScene\nframes 150\n"
            "press HelpOKBtn\nframes 30\nshot " +
            (dir / (name + ".png")).string() + "\nstats\n";
        std::ofstream(dir / "script.txt") << script;
        std::vector<std::string> args = {
            "--script",   (dir / "script.txt").string(),     "--window", "640x360",
            "--data-dir", (dir / ("data-" + name)).string(), "--seed",   "3"};
        if (!quality.empty()) args.insert(args.end(), {"--quality", quality});
        ProcessResult r = runGame(args, "");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto lines = r.outLines();
        ASSERT_EQ(lines.size(), 9u) << r.out << r.err;
        EXPECT_NE(lines[8].find(std::string(" quality=") + (name == "high" ? "high" : "low")),
                  std::string::npos)
            << name << ": " << lines[8];
        shots[name] = readPng(dir / (name + ".png"));
        EXPECT_GT(spread(shots[name]), 0.5f) << name << " is not blank";
    }
    // Exact equality is intended: one sampled pixel that differs makes the mean greater than 0.
    EXPECT_EQ(difference(shots["auto"], shots["low"]), 0) << "the software renderer picks low by itself";
    EXPECT_LT(difference(shots["low"], shots["high"]), 0.04f) << "the look holds";
    fs::remove_all(dir);
}

// A FIFO can be opened and read once only: the script must be read from the one opening. A shot that
// cannot be written says so.
TEST(Window, AScriptFromAFifoDrivesTheWindowAndAShotThatFailsSaysSo) {
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-window-fifo-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path fifo = dir / "commands";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // On Linux /dev/full opens normally but refuses writes as if the disk were full. The commands
    // after it must still run, and the exit code must still be 0.
    std::string script = "shot /dev/full\nshot " + (dir / "shot.png").string() + "\nscene\nquit\n";
    std::atomic<bool> done = false;
    std::signal(SIGPIPE, SIG_IGN); // a reader that went away is an error from write, not the test's end
    // Needs its own thread, started before runGame: opening a FIFO for writing blocks until a
    // reader opens it, and runGame returns only once the game has ended.
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY); // waits for the game to open it
        if (fd >= 0) {
            [[maybe_unused]] ssize_t n = write(fd, script.data(), script.size());
            close(fd);
        }
        // A game that opened the FIFO again would wait for a writer for good: give it an end instead.
        for (int i = 0; i < 600 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (i % 50 == 49) {
                // Tried every 5 seconds for up to a minute. Without a reader the non-blocking open
                // fails at once; with one, opening and closing gives that reader end of file.
                int again = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (again >= 0) close(again);
            }
        }
    });
    ProcessResult r = runGame(
        {"--script", fifo.string(), "--window", "320x180", "--data-dir", (dir / "data").string()}, "");
    done = true;
    // Joined before the first ASSERT that follows: an ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the whole process.
    writer.join();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.outLines();
    ASSERT_EQ(lines.size(), 4u) << r.out << r.err;
    EXPECT_TRUE(lines[0].starts_with("error: cannot write /dev/full")) << lines[0];
    EXPECT_EQ(lines[1], "ok");
    EXPECT_EQ(readPng(dir / "shot.png").w, 320);
    EXPECT_EQ(lines[2], "Startup");
    fs::remove_all(dir);
}

// The x11 driver is forced so that SDL cannot fall back to another one that needs no display.
// Exactly one newline on stderr means the message is the whole output there.
TEST(Window, WithoutADisplayItSaysSoInOneLine) {
    ProcessResult r = runGame({"--data-dir", (fs::path(::testing::TempDir()) / "skyport-nodisplay").string()},
                              "", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

} // namespace
} // namespace sky::test
