#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../console/RunProcess.h"
#include "../flow/GameFixture.h"
#include "PngImage.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

// The driving HUD laid out headless on a screen of this size, for the real scene file.
struct HudLayout : GameFixture {
    void TestBody() override {}
    std::map<std::string, ScreenRect> rects;
    explicit HudLayout(Vec2 screen, std::initializer_list<const char*> names) {
        SetUp();
        run("set CurrentLevel 1");
        run("load MainGameScene");
        frames(1);
        game->layoutUi(screen);
        World& w = game->engine().world();
        for (const char* n : names)
            if (const auto* e = game->layout().find(w.find(n))) rects[n] = e->rect;
        TearDown();
    }
};

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST(MiniMapWindow, TheMapSitsClearOfTheControlsAndTheOtherHudItems) {
    const char* others[] = {"SteeringWheel", "LeftArrow",  "RightArrow", "GasPedal",
                            "BrakePedal",    "LifeBar",    "TimeBox",    "PauseBtn",
                            "Speedometer",   "ParkButton", "DropButton", "Distance"};
    // A phone held sideways, a desktop window and a tablet.
    for (Vec2 screen : {Vec2(2340, 1080), Vec2(1920, 1080), Vec2(1440, 1080)}) {
        HudLayout hud(screen, {"MiniMap", "SteeringWheel", "LeftArrow", "RightArrow", "GasPedal",
                               "BrakePedal", "LifeBar", "TimeBox", "PauseBtn", "Speedometer", "ParkButton",
                               "DropButton", "Distance"});
        ASSERT_TRUE(hud.rects.count("MiniMap")) << "the map is on the HUD";
        ScreenRect map = hud.rects["MiniMap"];
        EXPECT_GT(map.size().x, 0.2f * screen.y) << "big enough to read";
        EXPECT_GE(map.min.x, 0);
        EXPECT_LE(map.max.y, screen.y);
        for (const char* n : others) {
            // The stop buttons are hidden until the bus is at a stop, and not laid out then.
            if (!hud.rects.count(n)) continue;
            EXPECT_FALSE(overlap(map, hud.rects[n])) << n << " at " << screen.x << "x" << screen.y;
        }
        // The goal pointer's arrow slides along its row; the map stays below its distance text.
        EXPECT_GT(map.min.y, hud.rects["Distance"].max.y);
    }
}

// The pixels of a rectangle that pass a test: how many, and their centre.
struct Found {
    int count = 0;
    Vec2 center{0.0f};
};
template <class F> Found find(const Image& img, ScreenRect r, F pass) {
    Found f;
    for (int y = std::max(0, int(r.min.y)); y < std::min(img.h, int(r.max.y)); ++y)
        for (int x = std::max(0, int(r.min.x)); x < std::min(img.w, int(r.max.x)); ++x)
            if (pass(img.at(x, y))) {
                ++f.count;
                f.center += Vec2(x, y);
            }
    if (f.count) f.center /= float(f.count);
    return f;
}

// Level 1 with the bus driving off from its start toward the pick-up stop, 19 m or so ahead.
TEST(MiniMapWindow, TheGameplayHudShowsStreetsTheBusAndTheGoalAhead) {
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-window-map-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string script = "set CurrentLevel 1\nset CurrentBus 1\nwait 1.2\nload MainGameScene\nwait 2.2\n"
                         "press HelpOKBtn\ndrive 1 0 0\nwait 3\nshot " +
                         (dir / "map.png").string() + "\n";
    std::ofstream(dir / "script.txt") << script;
    ProcessResult r = runGame({"--script", (dir / "script.txt").string(), "--window", "640x360", "--msaa",
                               "0", "--data-dir", (dir / "data").string(), "--seed", "3"},
                              "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Image img = readPng(dir / "map.png");
    ASSERT_EQ(img.w, 640);
    ScreenRect map = HudLayout(Vec2(640, 360), {"MiniMap"}).rects["MiniMap"];
    ASSERT_GT(map.size().x, 50);
    Vec2 c = map.center(), half = map.size() * 0.5f;
    ScreenRect inner{map.min + 4.0f, map.max - 4.0f};

    auto grey = [](Vec3 p) { return p.r > 0.75f && p.b > 0.75f && std::abs(p.r - p.b) < 0.1f; };
    auto busRed = [](Vec3 p) { return p.r > 0.85f && p.g > 0.2f && p.g < 0.55f && p.b < 0.35f; };
    auto goalYellow = [](Vec3 p) { return p.r > 0.85f && p.g > 0.7f && p.b < 0.3f; };

    // The frame: the map's first full row of pixels is light.
    ScreenRect top{{map.min.x, std::ceil(map.min.y)}, {map.max.x, std::ceil(map.min.y) + 1}};
    EXPECT_GT(float(find(img, top, grey).count), 0.8f * map.size().x) << "the frame's top edge";

    // The street the bus drives along runs up the map through its centre; cross streets run across.
    Found street = find(img, ScreenRect{{c.x - 6, inner.min.y}, {c.x + 6, inner.max.y}}, grey);
    EXPECT_GT(street.count, int(inner.size().y * 2)) << "the street under the bus";
    Found across = find(img, ScreenRect{{inner.min.x, inner.min.y}, {c.x - 10, inner.max.y}}, grey);
    EXPECT_GT(across.count, 100) << "streets to the side";
    EXPECT_LT(find(img, inner, grey).count, int(inner.size().x * inner.size().y * 0.6f))
        << "the blocks between the streets show the map's dark ground";

    Found bus = find(img, ScreenRect{c - half * 0.3f, c + half * 0.3f}, busRed);
    ASSERT_GT(bus.count, 10) << "the bus arrow in the middle";
    EXPECT_NEAR(bus.center.x, c.x, 3);
    EXPECT_NEAR(bus.center.y, c.y, 3);

    Found goal = find(img, inner, goalYellow);
    ASSERT_GT(goal.count, 10) << "the pick-up stop";
    EXPECT_LT(goal.center.y, c.y - 2) << "ahead of the bus, so above it on a heading-up map";
    EXPECT_NEAR(goal.center.x, c.x, 4);
    fs::remove_all(dir);
}

} // namespace
} // namespace sky::test
