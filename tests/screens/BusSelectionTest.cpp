#include <gtest/gtest.h>

#include "../ObjectPath.h"
#include "../flow/GameFixture.h"
#include "ScreenFixture.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiLayout.h"

namespace sky::test {
namespace {

constexpr int kStepFrames = 30; // 0.5 s at 60 frames a second

// The real game, headless, past its start-up, then on the bus selection screen.
struct BusSelectionTest : OnTheMenuWithAds {
    ObjectId at(const std::string& path) { return objectAtPath(world(), path); }
    ObjectId cam() { return at("World/Showroom/MainCam"); }
    ObjectId pos(int n) { return at("World/Showroom/Pos" + std::to_string(n)); }
    Vec3 worldPos(ObjectId o) { return world().worldPosition(o); }
    Quat worldRot(ObjectId o) { return world().worldRotation(o); }
    std::string currentBus() { return run("get CurrentBus"); }
    std::string& playText() {
        return componentOf<UiText>(world(), at("Canvas/PlayBtn/PlayText"), "Canvas/PlayBtn/PlayText").text;
    }
    // Loads the screen and runs its first frame.
    void arrive() {
        ASSERT_EQ(run("load BusSelection"), "ok");
        frames(1);
        ASSERT_EQ(scene(), "BusSelection");
    }
    void press(const std::string& name) { ASSERT_EQ(run("press " + name), "ok"); }
    // Which bus cards show: "1" for the first only.
    std::string cardsShown() {
        std::string shown;
        for (int n = 1; n <= 6; ++n)
            if (world().activeInHierarchy(at("Canvas/BusCard" + std::to_string(n))))
                shown += std::to_string(n);
        return shown;
    }
    // Expects the camera to rest exactly on viewpoint n, placed and turned.
    void expectOn(int n) {
        SCOPED_TRACE("on Pos" + std::to_string(n));
        EXPECT_EQ(world().at(cam()).localPosition().x, world().at(pos(n)).localPosition().x);
        EXPECT_EQ(worldPos(cam()), worldPos(pos(n)));
        EXPECT_EQ(worldRot(cam()), worldRot(pos(n)));
    }
};

TEST_F(BusSelectionTest, OpensOnTheFirstBusWritingNothingAndBringsBackThenPlayIn) {
    ASSERT_EQ(run("load BusSelection"), "ok");
    std::vector<Vec3> back, play; // per frame from the first
    for (int f = 1; f <= 100; ++f) {
        frames(1);
        if (f == 1) {
            EXPECT_EQ(playText(), "PLAY");
            EXPECT_EQ(cardsShown(), "1");
            expectOn(1);
            EXPECT_EQ(currentBus(), "(absent)") << "opening the screen stores nothing";
        }
        back.push_back(world().at(at("Canvas/BackBtn")).localPosition());
        play.push_back(world().at(at("Canvas/PlayBtn")).localPosition());
    }
    // Each has jumped to y -2000 on the first frame, sets off one frame after its delay ends and lands
    // 0.7 s later exactly where the scene put it, moving only on y.
    auto expectEntrance = [](const std::vector<Vec3>& at, int delayFrames, const char* what) {
        SCOPED_TRACE(what);
        Vec3 rest = at.back();
        int leaves = -1, lands = -1;
        for (int f = 1; f <= int(at.size()); ++f) {
            EXPECT_EQ(at[f - 1].x, rest.x);
            if (leaves < 0 && at[f - 1].y != -2000) leaves = f;
            if (lands < 0 && at[f - 1] == rest) lands = f;
        }
        EXPECT_EQ(at.front().y, -2000);
        EXPECT_EQ(leaves, 1 + delayFrames + 1);
        EXPECT_EQ(lands, 1 + delayFrames + 42);
        EXPECT_GT(rest.y, 0) << "rests above the bottom edge";
    };
    expectEntrance(back, 6, "BackBtn, 0.1 s");
    expectEntrance(play, 36, "PlayBtn, 0.6 s");
    expectOn(1);
    EXPECT_EQ(currentBus(), "(absent)");
}

// Forward to the last bus and back to the first: each step turns the camera at once, glides it for 0.5 s
// onto the next viewpoint exactly, and stores the bus; a press at either end does nothing.
TEST_F(BusSelectionTest, StepsAlongTheWholeRowAndStopsAtBothEnds) {
    arrive();
    struct Step {
        const char* button;
        int to; // 0: nothing happens
    } steps[] = {{"PrevBtn", 0}, {"NextBtn", 2}, {"NextBtn", 3}, {"NextBtn", 4}, {"NextBtn", 5},
                 {"NextBtn", 6}, {"NextBtn", 0}, {"PrevBtn", 5}, {"PrevBtn", 4}, {"PrevBtn", 3},
                 {"PrevBtn", 2}, {"PrevBtn", 1}, {"PrevBtn", 0}};
    int on = 1;
    std::string stored = "(absent)";
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " from bus " + std::to_string(on));
        Vec3 from = worldPos(cam());
        press(s.button);
        if (!s.to) {
            EXPECT_EQ(currentBus(), stored) << "nothing is stored";
            frames(kStepFrames + 2);
            expectOn(on);
            continue;
        }
        EXPECT_EQ(currentBus(), std::to_string(s.to)) << "stored at the press";
        EXPECT_EQ(worldRot(cam()), worldRot(pos(s.to))) << "turned at once";
        EXPECT_EQ(playText(), "PLAY");
        frames(kStepFrames / 2);
        Vec3 mid = worldPos(cam()), target = worldPos(pos(s.to));
        EXPECT_NEAR(mid.x, (from.x + target.x) / 2, 0.5f) << "linear glide, halfway at 0.25 s";
        frames(kStepFrames / 2 + 1);
        expectOn(s.to);
        EXPECT_EQ(cardsShown(), std::to_string(s.to));
        on = s.to;
        stored = std::to_string(s.to);
    }
}

TEST_F(BusSelectionTest, APressDuringAStepIsDroppedAndTheStepFinishes) {
    arrive();
    press("NextBtn");
    for (int f = 0; f < kStepFrames - 2; f += 7) {
        frames(7);
        SCOPED_TRACE("frame " + std::to_string(f + 7));
        press("NextBtn");
        press("PrevBtn");
        EXPECT_EQ(currentBus(), "2");
    }
    frames(kStepFrames);
    expectOn(2);
    EXPECT_EQ(currentBus(), "2");
    EXPECT_EQ(cardsShown(), "2");
    press("NextBtn");
    EXPECT_EQ(currentBus(), "3") << "at rest again, the next press acts";
}

TEST_F(BusSelectionTest, ACameraOffEveryViewpointDoesNothing) {
    arrive();
    Vec3 off = world().at(cam()).localPosition() + Vec3(0.25f, 0, 0);
    world().setLocalPosition(cam(), off);
    press("NextBtn");
    press("PrevBtn");
    frames(kStepFrames + 1);
    EXPECT_EQ(world().at(cam()).localPosition(), off);
    EXPECT_EQ(currentBus(), "(absent)");
}

// Play asks for its advertisement before writing the animated loading scene's target; back asks for
// none. Neither touches the chosen bus or level.
TEST_F(BusSelectionTest, PlayAndBackLeaveThroughTheirLoadingScenes) {
    struct Row {
        const char* button;
        std::vector<std::string> placements;
        const char* loading;  // after the press
        const char* loading1; // after the press
        const char* via;
        const char* arrives;
        int took; // frames in the loading scene
    } rows[] = {
        {"PlayBtn", {"busselection"}, "MainGameScene", "before1", "Loading", "MainGameScene", 241},
        {"BackBtn", {}, "before", "LevelSelection", "Loading1", "LevelSelection", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        ASSERT_EQ(run("set CurrentLevel 4"), "ok");
        ASSERT_EQ(run("set CurrentBus 5"), "ok");
        loadingTarget() = "before";
        loading1Target() = "before1";
        ads.seen.clear();
        arrive();
        frames(90); // both buttons have landed
        press(r.button);
        std::vector<std::string> placements;
        for (const auto& s : ads.seen) {
            placements.push_back(s.placement);
            EXPECT_EQ(s.loading, "before") << "asked for before the target is written";
            EXPECT_EQ(s.loading1, "before1");
        }
        EXPECT_EQ(placements, r.placements);
        EXPECT_EQ(loadingTarget(), r.loading);
        EXPECT_EQ(loading1Target(), r.loading1);
        EXPECT_EQ(currentBus(), "5") << "the bus of an earlier visit stays chosen";
        EXPECT_EQ(run("get CurrentLevel"), "4");
        EXPECT_EQ(scene(), "BusSelection") << "the scene changes after the press";
        frames(1);
        EXPECT_EQ(scene(), r.via);
        EXPECT_EQ(framesUntilSceneChanges(400), r.took);
        EXPECT_EQ(scene(), r.arrives);
        ASSERT_EQ(run("load Menu"), "ok");
        frames(1);
    }
}

TEST_F(BusSelectionTest, PlayDoesNothingWhileItsCaptionIsNotPlay) {
    arrive();
    frames(90);
    playText() = "WAIT";
    press("PlayBtn");
    frames(2);
    EXPECT_TRUE(ads.seen.empty());
    EXPECT_EQ(loadingTarget(), "");
    EXPECT_EQ(scene(), "BusSelection");
    press("NextBtn");
    EXPECT_EQ(playText(), "PLAY") << "a step restores the caption";
    press("PlayBtn");
    EXPECT_EQ(loadingTarget(), "MainGameScene");
}

// Every visit opens on the bus PLAY would drive: the stored choice (bus 1 when none is stored or the
// stored one is no bus), its card shown, and nothing written on arrival.
TEST_F(BusSelectionTest, ComingBackOpensOnTheStoredBusWritingNothing) {
    arrive();
    press("NextBtn");
    frames(kStepFrames + 1);
    press("NextBtn");
    frames(kStepFrames + 1);
    press("BackBtn");
    frames(3);
    ASSERT_EQ(scene(), "LevelSelection");
    arrive();
    expectOn(3);
    EXPECT_EQ(cardsShown(), "3");
    EXPECT_EQ(currentBus(), "3");
    press("PrevBtn");
    frames(kStepFrames + 1);
    expectOn(2);
    EXPECT_EQ(currentBus(), "2") << "steps go on from the stored bus";
    for (auto [stored, shown] : {std::pair{"6", 6}, {"4", 4}, {"0", 1}, {"7", 1}, {"-2", 1}}) {
        SCOPED_TRACE(stored);
        ASSERT_EQ(run(std::string("set CurrentBus ") + stored), "ok");
        arrive();
        expectOn(shown);
        EXPECT_EQ(cardsShown(), std::to_string(shown));
        EXPECT_EQ(currentBus(), stored) << "arriving writes nothing";
    }
}

// From 4:3 to 21:9 every button rests wholly on the screen and takes taps; the fly-in starts off it.
TEST_F(BusSelectionTest, ButtonsRestOnScreenAtEveryAspectAndBackAndPlayStartOffIt) {
    const char* buttons[] = {"Canvas/PrevBtn", "Canvas/NextBtn", "Canvas/BackBtn", "Canvas/PlayBtn"};
    arrive();
    for (Vec2 size : kScreenSizes) {
        UiLayout layout;
        layout.compute(world(), size);
        for (const char* b : {"Canvas/BackBtn", "Canvas/PlayBtn"})
            EXPECT_GT(expected(layout.find(at(b)), b).rect.min.y, size.y) << b << " at " << sizeName(size);
    }
    frames(90);
    for (Vec2 size : kScreenSizes) {
        UiLayout layout;
        layout.compute(world(), size);
        for (const char* b : buttons) {
            SCOPED_TRACE(std::string(b) + " at " + sizeName(size));
            expectOnScreen(layout, world(), at(b), size, true, true);
        }
    }
}

} // namespace
} // namespace sky::test
