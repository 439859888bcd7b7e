#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../console/RunProcess.h"
#include "../flow/GameFixture.h"
#include "PngImage.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

struct Screen {
    const char* scene;
    std::vector<const char*> buttons;
};
const std::vector<Screen> kScreens = {
    {"Menu", {"PlayBtn", "SettingsBtn"}},
    {"Settings", {"SoundBtn", "SteerBtn", "ArrowBtn", "HomeBtn", "MoreBtn"}},
    {"LevelSelection", {"Level1", "NxtBtn", "BackBtn", "SettingsBtn"}},
    {"BusSelection", {"PrevBtn", "NextBtn", "BackBtn", "PlayBtn"}},
    {"LevelComplete", {"Nextbtn", "Retrybtn", "Homebtn"}},
    {"LevelFail", {"Retrybtn", "Homebtn"}},
};
constexpr Vec2 kPhone(1600, 720); // 800 x 360 CSS px at a pixel ratio of 2
constexpr float kFinger = 88;     // 44 CSS px there
constexpr double kSettled = 3;    // seconds: every button's entrance is over by 2.3 s

// How far the colours inside a rectangle of the picture spread: a drawn button is no flat patch.
float spreadIn(const Image& img, ScreenRect r) {
    Vec3 lo(1), hi(0);
    for (int y = std::max(0, int(r.min.y)); y < std::min(img.h, int(r.max.y)); y += 2)
        for (int x = std::max(0, int(r.min.x)); x < std::min(img.w, int(r.max.x)); x += 2) {
            lo = glm::min(lo, img.at(x, y));
            hi = glm::max(hi, img.at(x, y));
        }
    return hi.x >= lo.x ? glm::length(hi - lo) : 0;
}

// Where the headless layout puts each button once the screen has settled.
struct Settled : GameFixture {
    void TestBody() override {}

    // The button `name`, laid out in a picture of `size`: wholly inside it, at least `side` pixels each
    // way, and drawn where the layout puts it.
    void expectShown(const char* name, const Image& img, Vec2 size, float side = 0) {
        const auto* e = game->layout().find(game->engine().world().find(name));
        ASSERT_NE(e, nullptr) << name;
        ScreenRect rect = e->rect;
        EXPECT_GE(rect.min.x, 0) << name;
        EXPECT_GE(rect.min.y, 0) << name;
        EXPECT_LE(rect.max.x, size.x) << name;
        EXPECT_LE(rect.max.y, size.y) << name;
        EXPECT_GE(rect.size().x, side) << name;
        EXPECT_GE(rect.size().y, side) << name;
        EXPECT_GT(spreadIn(img, rect), 0.25f) << name << " shows in the picture";
    }
};

// Every front-end screen in a window at 16:9, at 4:3 and on a phone held sideways (800 x 360 CSS px at a
// pixel ratio of 2): drawn, and with every button wholly inside the picture once the entrances are over,
// where the layout says, showing something.
TEST(Window, EveryScreenShowsAllItsButtonsAtSixteenNineFourThreeAndOnAPhone) {
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-screens-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (Vec2 size : {Vec2(1280, 720), Vec2(960, 720), kPhone}) {
        std::string tag = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        std::string script = "wait 1.2\n";
        for (const Screen& s : kScreens)
            script += std::string("load ") + s.scene + "\nwait " + std::to_string(kSettled) + "\nshot " +
                      (dir / (std::string(s.scene) + "-" + tag + ".png")).string() + "\n";
        std::ofstream(dir / "script.txt") << script;
        ProcessResult r = runGame({"--script", (dir / "script.txt").string(), "--window", tag, "--data-dir",
                                   (dir / ("data-" + tag)).string()},
                                  "");
        ASSERT_EQ(r.exitCode, 0) << r.err;

        for (const Screen& s : kScreens) {
            SCOPED_TRACE(std::string(s.scene) + " at " + tag);
            Image img = readPng(dir / (std::string(s.scene) + "-" + tag + ".png"));
            ASSERT_EQ(img.w, int(size.x));
            ASSERT_EQ(img.h, int(size.y));
            Settled layout;
            layout.SetUp();
            layout.frames(70); // past the start-up's own move to the menu
            layout.run(std::string("load ") + s.scene);
            layout.frames(int(kSettled * 60));
            layout.game->layoutUi(size);
            for (const char* b : s.buttons)
                layout.expectShown(b, img, size);
            layout.TearDown();
        }
    }
    fs::remove_all(dir);
}

// The level's pages on a phone held sideways, in a window: the help page, the driving HUD and the pause
// page each show their buttons inside the picture, where the layout says, each big enough for a finger.
TEST(Window, OnAPhoneTheLevelsPagesShowButtonsAFingerCanTake) {
    struct Page {
        const char* name;
        std::vector<const char*> steps; // console lines that bring the page up
        std::vector<const char*> buttons;
    };
    const std::vector<Page> pages = {
        {"help", {"wait 1.2", "set CurrentLevel 1", "load MainGameScene", "wait 3"}, {"HelpOKBtn"}},
        {"hud",
         {"press HelpOKBtn", "wait 1"},
         {"PauseBtn", "ViewBtn", "SteeringWheel", "GasPedal", "BrakePedal"}},
        {"pause", {"press PauseBtn", "wait 0.5"}, {"ResumeBtn", "RetryBtn", "HomeBtn", "PauseHelpBtn"}},
    };
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-phone-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string script;
    for (const Page& p : pages) {
        for (const char* step : p.steps)
            script += std::string(step) + "\n";
        script += "shot " + (dir / (std::string(p.name) + ".png")).string() + "\n";
    }
    std::ofstream(dir / "script.txt") << script;
    ProcessResult r = runGame({"--script", (dir / "script.txt").string(), "--window", "1600x720",
                               "--data-dir", (dir / "data").string()},
                              "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.out.find("error"), std::string::npos) << r.out;

    Settled layout;
    layout.SetUp();
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        for (const char* step : p.steps)
            ASSERT_EQ(layout.run(step), "ok") << step;
        Image img = readPng(dir / (std::string(p.name) + ".png"));
        ASSERT_EQ(img.w, int(kPhone.x));
        ASSERT_EQ(img.h, int(kPhone.y));
        layout.game->layoutUi(kPhone);
        for (const char* b : p.buttons)
            layout.expectShown(b, img, kPhone, kFinger);
    }
    layout.TearDown();
    fs::remove_all(dir);
}

} // namespace
} // namespace sky::test
