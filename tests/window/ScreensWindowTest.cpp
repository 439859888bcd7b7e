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
constexpr double kSettled = 3; // seconds: every button's entrance is over by 2.3 s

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
};

// Every front-end screen in a window at 16:9 and at 4:3: drawn, and with every button wholly inside the
// picture once the entrances are over, where the layout says, showing something.
TEST(Window, EveryScreenShowsAllItsButtonsAtSixteenNineAndFourThree) {
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-screens-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (Vec2 size : {Vec2(1280, 720), Vec2(960, 720)}) {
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
            for (const char* b : s.buttons) {
                const auto* e = layout.game->layout().find(layout.game->engine().world().find(b));
                ASSERT_NE(e, nullptr) << b;
                ScreenRect rect = e->rect;
                EXPECT_GE(rect.min.x, 0) << b;
                EXPECT_GE(rect.min.y, 0) << b;
                EXPECT_LE(rect.max.x, size.x) << b;
                EXPECT_LE(rect.max.y, size.y) << b;
                EXPECT_GT(spreadIn(img, rect), 0.25f) << b << " shows in the picture";
            }
            layout.TearDown();
        }
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace sky::test
