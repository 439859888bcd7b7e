/*
 * Drives the settings screen through the game's own text commands and checks the results in the
 * world, the settings, the store and the recorded ad requests. Each test starts on the menu, loads
 * the screen with arrive() or arriveAndSettle(), presses buttons by name and reads the objects
 * back by path. A press takes effect within the command, so settings, captions and the tick are
 * checked before another frame runs, while scene changes and the entrance motion need frames. The
 * entrance is counted in frames at 60 to the second.
 */
#include <gtest/gtest.h>

#include "../ObjectPath.h"
#include "../flow/GameFixture.h"
#include "ScreenFixture.h"
#include "engine/ui/UiLayout.h"

namespace sky::test {
namespace {

// Local positions of the tick beside each control choice. They are compared exactly, so moving the
// tick in the scene or the code means changing them here too.
const Vec3 kTickAtWheel{235, -150, 0}, kTickAtArrows{610, -150, 0};

// The real game on its real scenes, started up and then sent to the settings screen.
struct SettingsTest : OnTheMenu {
    GameSettings& settings() { return game->settings(); }
    // Looks the object up afresh on each call, so no id is held across a scene load.
    ObjectId at(const std::string& path) { return objectAtPath(world(), path); }
    Vec3 local(const std::string& path) { return world().at(at(path)).localPosition(); }
    // Takes the parents into account: an icon under a switched-off parent counts as hidden.
    bool active(const std::string& path) { return world().activeInHierarchy(at(path)); }
    std::string caption() {
        return componentOf<UiText>(world(), at("Canvas/Panel/SoundText"), "Canvas/Panel/SoundText").text;
    }
    bool onIcon() { return active("Canvas/Panel/SoundBtn/onicon"); }
    bool offIcon() { return active("Canvas/Panel/SoundBtn/officon"); }
    Vec3 tick() { return local("Canvas/Panel/ControlChoice/tick"); }
    // Loads the screen; returns once its first frame has run.
    void arrive() {
        // A failed ASSERT in this helper leaves only the helper; the test that called it runs on.
        ASSERT_EQ(run("load Settings"), "ok");
        frames(1);
        ASSERT_EQ(scene(), "Settings");
    }
    // Loads the screen and lets both buttons settle.
    void arriveAndSettle() {
        arrive();
        // The later button lands on frame 109 after the load; with the frame run by arrive() this
        // reaches frame 121.
        frames(120);
    }
    void press(const std::string& name) { ASSERT_EQ(run("press " + name), "ok"); }
};

TEST_F(SettingsTest, FirstFramePlacesTickAndIconsAndBringsTheButtonsInOnTheirDelays) {
    const Vec3 homeRest = {-310, 145, 0}, moreRest = {115, 145, 0};
    ASSERT_EQ(run("load Settings"), "ok");
    // Frame by frame from the load: the first frame has thrown both buttons off; each springs back
    // after its delay (0.1 s and 1.1 s) and lands exactly 0.7 s later.
    auto y = [&](const char* path) { return local(path).y; };
    // -1 stands for not seen yet, so each variable keeps the first frame that matches and later
    // frames leave it alone.
    int homeLeaves = -1, homeLands = -1, moreLeaves = -1, moreLands = -1;
    // 150 frames leave room past the last expected landing at frame 109, so a late landing shows
    // as a wrong number and not as -1.
    for (int f = 1; f <= 150; ++f) {
        frames(1);
        if (f == 1) {
            EXPECT_EQ(tick(), kTickAtWheel) << "the game starts with the steering wheel";
            EXPECT_TRUE(onIcon());
            EXPECT_FALSE(offIcon());
            EXPECT_EQ(caption(), "MUSIC ON");
            EXPECT_EQ(local("Canvas/HomeBtn"), Vec3(homeRest.x, -2000, homeRest.z)) << "only y jumps";
            EXPECT_EQ(local("Canvas/MoreBtn"), Vec3(moreRest.x, -2000, moreRest.z));
        }
        if (homeLeaves < 0 && y("Canvas/HomeBtn") != -2000) homeLeaves = f;
        if (homeLands < 0 && local("Canvas/HomeBtn") == homeRest) homeLands = f;
        if (moreLeaves < 0 && y("Canvas/MoreBtn") != -2000) moreLeaves = f;
        if (moreLands < 0 && local("Canvas/MoreBtn") == moreRest) moreLands = f;
    }
    // The first frame is frame 1; a delay ends with the motion at its start, so it shows one frame on.
    EXPECT_EQ(homeLeaves, 1 + 6 + 1) << "0.1 s";
    // At 60 frames a second 0.1 s is 6 frames and 0.7 s is 42, so the landing comes 48 frames
    // after frame 1, at frame 49.
    EXPECT_EQ(homeLands, 1 + 48) << "0.1 + 0.7 s";
    EXPECT_EQ(moreLeaves, 1 + 66 + 1) << "1.1 s";
    // 1.1 s is 66 frames, plus 42 of motion makes 108: frame 109.
    EXPECT_EQ(moreLands, 1 + 108) << "1.1 + 0.7 s";
}

TEST_F(SettingsTest, MusicToggleSetsVolumeCaptionAndIconsAndTwoPressesRestoreThem) {
    arriveAndSettle();
    press("SoundBtn");
    EXPECT_EQ(settings().audioVolume, 0);
    EXPECT_EQ(caption(), "MUSIC OFF");
    EXPECT_TRUE(offIcon());
    EXPECT_FALSE(onIcon());
    press("SoundBtn");
    EXPECT_EQ(settings().audioVolume, 1);
    EXPECT_EQ(caption(), "MUSIC ON");
    EXPECT_TRUE(onIcon());
    EXPECT_FALSE(offIcon());
    EXPECT_EQ(scene(), "Settings") << "nothing is saved and nothing is loaded";
    // The volume lives in the settings object only; the toggle writes no key to the store.
    EXPECT_FALSE(game->store().hasKey("audioVolume"));
}

TEST_F(SettingsTest, ControlButtonsSetTheModeAndJumpTheTickAndRepeatsChangeNothing) {
    arriveAndSettle();
    struct Step {
        const char* button;
        ControlMode mode;
        Vec3 tick;
    } steps[] = {{"ArrowBtn", ControlMode::Arrows, kTickAtArrows},
                 {"ArrowBtn", ControlMode::Arrows, kTickAtArrows},
                 {"SteerBtn", ControlMode::SteeringWheel, kTickAtWheel},
                 {"SteerBtn", ControlMode::SteeringWheel, kTickAtWheel}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        press(s.button);
        EXPECT_EQ(settings().controlMode, s.mode);
        EXPECT_EQ(tick(), s.tick) << "at once, not animated";
        // One more frame shows that no per-frame update moves the tick away again.
        frames(1);
        EXPECT_EQ(tick(), s.tick);
    }
}

// Every visit opens on the settings as they are, whatever the scene data's caption says.
TEST_F(SettingsTest, AnotherVisitShowsTheMusicAndControlsAsThePlayerLeftThem) {
    arriveAndSettle();
    press("SoundBtn");
    press("ArrowBtn");
    press("HomeBtn");
    // Home passes through the instant loading scene: one frame to reach it and two more to reach
    // the menu.
    frames(3);
    ASSERT_EQ(scene(), "Menu");
    arrive();
    EXPECT_EQ(settings().audioVolume, 0);
    EXPECT_EQ(caption(), "MUSIC OFF");
    EXPECT_TRUE(offIcon());
    EXPECT_FALSE(onIcon());
    EXPECT_EQ(tick(), kTickAtArrows);
    frames(120);
    press("SoundBtn");
    EXPECT_EQ(settings().audioVolume, 1) << "the first press turns the music back on";
    EXPECT_EQ(caption(), "MUSIC ON");
    EXPECT_TRUE(onIcon());
}

TEST_F(SettingsTest, AModeTheScreenNeverSetsMarksTheArrowButtons) {
    // Neither of the two modes the buttons set. The tick falls to the arrows, and opening the
    // screen must not overwrite the odd value.
    settings().controlMode = ControlMode(7);
    arrive();
    EXPECT_EQ(tick(), kTickAtArrows);
    EXPECT_EQ(settings().controlMode, ControlMode(7)) << "until a choice is made";
}

TEST_F(SettingsTest, HomeGoesToTheMenuThroughTheInstantLoadingSceneEvenFromLevelSelection) {
    // Level selection opens the screen through the instant loading scene.
    loading1Target() = "Settings";
    ASSERT_EQ(run("load Loading1"), "ok");
    frames(3);
    ASSERT_EQ(scene(), "Settings");
    frames(120);
    // Drops the requests made on the way here, so that only those of the press are compared.
    game->ads().placements.clear();
    press("HomeBtn");
    // No frame has run since the press: the request and the loading target are both set inside the
    // press itself.
    EXPECT_EQ(game->ads().placements, std::vector<std::string>{"menu"});
    EXPECT_EQ(loading1Target(), "Menu");
    frames(1);
    EXPECT_EQ(scene(), "Loading1");
    frames(2);
    EXPECT_EQ(scene(), "Menu");
}

TEST_F(SettingsTest, MoreGamesOpensThePublishersPageAndStaysOnTheScreen) {
    settings().publisherPage = "https://games.example/all";
    arriveAndSettle();
    game->ads().placements.clear();
    press("MoreBtn");
    // The cast to a reference throws if the game was given another kind of opener, so a wrong
    // set-up cannot pass unnoticed.
    auto& opener = dynamic_cast<RecordingOpener&>(game->opener());
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://games.example/all"});
    EXPECT_TRUE(game->ads().placements.empty());
    // As many frames as Home needs to reach the menu, so a scene change started by the press would
    // show by now.
    frames(3);
    EXPECT_EQ(scene(), "Settings");
}

// The buttons rest whole on the screen and take taps from 4:3 to 21:9, and the entrance throws them
// off it.
TEST_F(SettingsTest, ButtonsRestOnScreenAtEveryAspectAndStartOffIt) {
    const char* buttons[] = {"Canvas/Panel/SoundBtn", "Canvas/Panel/ControlChoice/SteerBtn",
                             "Canvas/Panel/ControlChoice/ArrowBtn", "Canvas/HomeBtn", "Canvas/MoreBtn"};
    // Only the first frame has run, so both buttons are still at y -2000. Screen y grows
    // downwards, hence "off" means that the top edge lies beyond the screen's height.
    arrive();
    for (Vec2 size : kScreenSizes) {
        UiLayout layout;
        layout.compute(world(), size);
        for (const char* b : {"Canvas/HomeBtn", "Canvas/MoreBtn"})
            EXPECT_GT(expected(layout.find(at(b)), b).rect.min.y, size.y) << b << " at " << sizeName(size);
    }
    frames(120);
    for (Vec2 size : kScreenSizes) {
        UiLayout layout;
        layout.compute(world(), size);
        for (const char* b : buttons) {
            SCOPED_TRACE(std::string(b) + " at " + sizeName(size));
            // The buttons need not be thumb-sized here, but nothing may cover their centres.
            expectOnScreen(layout, world(), at(b), size, false, true);
        }
    }
}

} // namespace
} // namespace sky::test
