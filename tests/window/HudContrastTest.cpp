#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../console/RunProcess.h"
#include "../flow/GameFixture.h"
#include "PngImage.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;

// Relative luminance of a screen colour, as the web's contrast guidelines reckon it.
float luminance(Vec3 srgb) {
    auto linear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(srgb.r) + 0.7152f * linear(srgb.g) + 0.0722f * linear(srgb.b);
}

float contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

// The luminances of the pixels of a rectangle, darkest first.
std::vector<float> luminances(const Image& img, ScreenRect r) {
    std::vector<float> out;
    for (int y = std::max(0, int(r.min.y)); y < std::min(img.h, int(r.max.y)); ++y)
        for (int x = std::max(0, int(r.min.x)); x < std::min(img.w, int(r.max.x)); ++x)
            out.push_back(luminance(img.at(x, y)));
    std::sort(out.begin(), out.end());
    return out;
}

float percentile(const std::vector<float>& sorted, float p) {
    return sorted.empty() ? 0 : sorted[size_t(p * float(sorted.size() - 1))];
}

struct PanelLook {
    float marks = 0;     // the bright digits or icon on the panel
    float body = 0;      // the panel around them
    float rim = 0;       // just inside the panel's top edge
    float sky = 0;       // just above the panel: whatever the scene shows there
    float markShare = 0; // share of the panel's inside that is marks
};

// `r` is the panel's rectangle on the screen, `radius` its corner radius in pixels.
PanelLook lookAt(const Image& img, ScreenRect r, float radius) {
    PanelLook look;
    Vec2 inset(radius, 6);
    std::vector<float> inside = luminances(img, ScreenRect{r.min + inset, r.max - inset});
    look.body = percentile(inside, 0.2f);
    look.marks = percentile(inside, 0.97f);
    float middle = (look.body + look.marks) / 2;
    look.markShare = float(inside.end() - std::upper_bound(inside.begin(), inside.end(), middle)) /
                     float(std::max<size_t>(inside.size(), 1));
    float x0 = r.min.x + radius, x1 = r.max.x - radius;
    look.rim = percentile(luminances(img, ScreenRect{{x0, r.min.y}, {x1, r.min.y + 3}}), 0.9f);
    look.sky = percentile(luminances(img, ScreenRect{{x0, r.min.y - 12}, {x1, r.min.y - 4}}), 0.5f);
    return look;
}

// Where the headless layout puts an element of the gameplay scene on this screen.
struct Placement : GameFixture {
    void TestBody() override {}
};

ScreenRect hudRect(const std::string& object) {
    Placement p;
    p.SetUp();
    p.run("load MainGameScene");
    p.frames(1);
    p.game->layoutUi(Vec2(kWidth, kHeight));
    const auto* e = p.game->layout().find(p.game->engine().world().find(object));
    ScreenRect r = e ? e->rect : ScreenRect{};
    p.TearDown();
    return r;
}

// The timer's digits stand out from their panel by at least 3:1, and the panel, like the pause button,
// stands out from the sky behind it, by its dark body or by its light rim: at night (level 20) as by day
// (level 1), in the morning (2) and at dusk (3), the four skies the levels have.
TEST(Window, TheTimerAndPausePanelsStandOutOnTheNightAndTheDaySky) {
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-window-hud-" + std::to_string(getpid()));
    fs::create_directories(dir);
    ScreenRect timer = hudRect("TimeBox"), pause = hudRect("PauseBtn");
    ASSERT_GT(timer.size().x, 100);
    ASSERT_GT(pause.size().x, 40);
    float scale = timer.size().y / 96; // the panels' reference heights against the screen's
    for (int level : {20, 1, 2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        fs::path shot = dir / ("level" + std::to_string(level) + ".png");
        std::ofstream(dir / "script.txt") << "set CurrentLevel " << level
                                          << "\nset CurrentBus 1\nwait 1.2\nload MainGameScene\nwait 2.2\n"
                                             "press HelpOKBtn\nwait 1\nshot "
                                          << shot.string() << "\ntext TimeText\n";
        ProcessResult r = runGame({"--script", (dir / "script.txt").string(), "--window",
                                   std::to_string(kWidth) + "x" + std::to_string(kHeight), "--msaa", "0",
                                   "--data-dir", (dir / "data").string(), "--seed", "3"},
                                  "");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto lines = r.outLines();
        ASSERT_EQ(lines.size(), 9u) << r.out << r.err;
        ASSERT_NE(lines[8].find(':'), std::string::npos) << "the timer shows a time: " << lines[8];
        Image img = readPng(shot);
        ASSERT_EQ(img.w, kWidth);

        PanelLook t = lookAt(img, timer, 24 * scale);
        EXPECT_GT(t.markShare, 0.03f) << "the digits are drawn on the panel";
        EXPECT_GE(contrast(t.marks, t.body), 3.0f) << "digits " << t.marks << " on the panel " << t.body;
        EXPECT_GE(std::max(contrast(t.body, t.sky), contrast(t.rim, t.sky)), 3.0f)
            << "the timer's panel " << t.body << " with its rim " << t.rim << " on the sky " << t.sky;

        PanelLook p = lookAt(img, pause, 28 * scale);
        EXPECT_GE(contrast(p.marks, p.body), 3.0f) << "the pause sign " << p.marks << " on " << p.body;
        EXPECT_GE(std::max(contrast(p.body, p.sky), contrast(p.rim, p.sky)), 3.0f)
            << "the pause button " << p.body << " with its rim " << p.rim << " on the sky " << p.sky;
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace sky::test
