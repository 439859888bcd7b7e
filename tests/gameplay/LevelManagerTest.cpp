/*
 * Plays the gameplay scene headless at 60 frames a second and checks what the level manager has
 * done by a given frame: the level and bus come on at frame 60, the first countdown display comes
 * at 90 and level 1's help page at 120. The stored level and bus are the input, so a test writes
 * them before it loads the scene. Checks made straight after a button call need no frame in
 * between, while a scene change shows only after the next one.
 */
#include "scripts/gameplay/LevelManager.h"
#include "GameplayFixture.h"
#include "engine/ui/UiComponents.h"
#include "scripts/gameplay/LevelInPlay.h"

namespace sky::test {
namespace {

// The fixture's gameplay scene has five level groups, three buses and five start points.
struct LevelManagerTest : GameplayFixture {
    LevelManager& manager() { return script<LevelManager>("LevelManager"); }
    // The scene's text is "--" until the first display, so comparing with "--" tells whether the
    // countdown has begun. The text is returned as a copy, which a test can keep and compare with
    // a later one.
    std::string timeText() { return componentOf<UiText>(world(), at("UI/TimeText"), "UI/TimeText").text; }
    // Stores the values unchecked, so a test can also pick a level or bus that does not exist.
    void choose(int64_t level, int64_t bus) {
        store.setInt("CurrentLevel", level);
        store.setInt("CurrentBus", bus);
    }
};

TEST_F(LevelManagerTest, FirstRunPlaysLevelOneWithBusOneAndShowsHelpAtTwoSeconds) {
    load("MainGameScene");
    EXPECT_EQ(store.getInt("CurrentLevel"), 1);
    EXPECT_EQ(store.getInt("CurrentBus"), 1);
    EXPECT_FALSE(active(at("UI/PausePage")));
    EXPECT_FALSE(active(at("UI/HelpPage")));
    // Read before any display, since each display takes one off the timer. The 130 frames below
    // take in the display at frame 90 but not the one at 150, which leaves drawn - 1.
    int drawn = manager().timer;
    ObjectId bus = at("Buses/Bus1");
    expectTimeline({{60, "level 1's group on", [&] { return active(at("Levels/Level1")); }},
                    {60, "bus 1 on", [&] { return active(bus); }},
                    {90, "first countdown display", [&] { return timeText() != "--"; }},
                    {120, "help page", [&] { return active(at("UI/HelpPage")); }}},
                   130);
    EXPECT_EQ(logged("lvl=1"), 1u);
    EXPECT_EQ(world().worldPosition(bus), world().worldPosition(at("Starts/Start1")));
    Quat want = world().worldRotation(at("Starts/Start1")), got = world().worldRotation(bus);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(want, got)), 1.0f, 1e-6f);
    for (const char* other : {"Levels/Level2", "Levels/Level5", "Buses/Bus2", "Buses/Bus3"})
        EXPECT_FALSE(active(at(other))) << other;
    EXPECT_EQ(manager().timer, drawn - 1) << "one display so far";
    manager().HelpOK();
    EXPECT_FALSE(active(at("UI/HelpPage")));
}

TEST_F(LevelManagerTest, StoredChoicesAreKeptAndOnlyLevelOneShowsHelp) {
    choose(5, 3);
    load("MainGameScene");
    // Well past frame 120, where level 1 would have opened the help page.
    frames(200);
    EXPECT_EQ(store.getInt("CurrentLevel"), 5);
    EXPECT_EQ(store.getInt("CurrentBus"), 3);
    EXPECT_EQ(logged("lvl=5"), 1u);
    EXPECT_TRUE(active(at("Levels/Level5")));
    EXPECT_FALSE(active(at("Levels/Level1")));
    EXPECT_TRUE(active(at("Buses/Bus3")));
    EXPECT_FALSE(active(at("Buses/Bus1")));
    EXPECT_EQ(world().worldPosition(at("Buses/Bus3")), world().worldPosition(at("Starts/Start5")));
    EXPECT_FALSE(active(at("UI/HelpPage")));
    // What the camera, the HUD and the autopilot drive with and to: this level's own.
    const LevelInPlay& inPlay = LevelInPlay::of(engine.slots());
    // The reference is taken once and read again after the second load, so it has to stay good
    // across a scene change.
    EXPECT_EQ(inPlay.bus, at("Buses/Bus3"));
    EXPECT_EQ(inPlay.pickup, at("Levels/Level5/Complete-Parking_pickup"));
    EXPECT_EQ(inPlay.drop, at("Levels/Level5/Complete-Parking_drop"));
    load("MainGameScene");
    EXPECT_FALSE(inPlay.activeBus(world())) << "a new attempt has no bus in play before its level is on";
}

// The draw is the platform's range with the upper bound left out: 240 to 419.
TEST_F(LevelManagerTest, TheTimeIsDrawnFrom240To419) {
    for (uint64_t seed : {1u, 2u, 3u, 17u, 99u, 12345u}) {
        engine.random().reseed(seed);
        // A second generator with the same seed foretells the draw. This holds only while the
        // timer is the first number taken after the reseed, which must come before the load
        // because the load draws it.
        Random same(seed);
        load("MainGameScene");
        EXPECT_EQ(manager().timer, same.range(240, 420)) << seed;
        EXPECT_GE(manager().timer, 240);
        EXPECT_LE(manager().timer, 419);
    }
}

TEST_F(LevelManagerTest, CountdownShowsMinutesAndSecondsOncePerSecond) {
    struct Case {
        int timer;
        const char* first;
        const char* second;
    };
    for (Case c :
         {Case{240, "04 : 00", "03 : 59"}, Case{419, "06 : 59", "06 : 58"}, Case{60, "01 : 00", "00 : 59"},
          Case{245, "04 : 05", "04 : 04"}, Case{9, "00 : 09", "00 : 08"}}) {
        SCOPED_TRACE(c.first);
        load("MainGameScene");
        // Replaces the draw before the first display, which shows the value as it is and then
        // counts down: 245 is 4 * 60 + 5, so "04 : 05" at frame 90 and "04 : 04" at frame 150.
        manager().timer = c.timer;
        frames(89);
        EXPECT_EQ(timeText(), "--") << "nothing shown before 1.5 s";
        frame();
        EXPECT_EQ(timeText(), c.first);
        frames(59);
        EXPECT_EQ(timeText(), c.first) << "a display stays a full second";
        frame();
        EXPECT_EQ(timeText(), c.second);
    }
}

// A level that nothing else ends fails 1.5 s plus the drawn time after the scene was created, at the
// display of 00 : 00; 00 : 01 was on screen for the whole second before.
TEST_F(LevelManagerTest, RunningOutOfTimeFailsAtOnePointFiveSecondsPlusTheDrawnTime) {
    // A fixed seed gives the same draw, and so the same number of frames, on every run.
    engine.random().reseed(7);
    load("MainGameScene");
    int drawn = manager().timer;
    // Frame 90 shows the drawn time and every 60 frames show one second less, so zero comes 60 *
    // drawn frames later; a draw of 240 would fail at frame 14490.
    int failFrame = 90 + 60 * drawn;
    frames(failFrame - 60);
    EXPECT_EQ(timeText(), "00 : 01");
    frames(59);
    EXPECT_EQ(timeText(), "00 : 01");
    EXPECT_FALSE(store.hasKey("FailedReason"));
    frame(); // failFrame
    EXPECT_EQ(timeText(), "00 : 00");
    EXPECT_EQ(store.getString("FailedReason"), "TIME UP...");
    EXPECT_EQ(engine.scheduler().pending(&manager()), 0u) << "every pending step cancelled";
    EXPECT_EQ(sceneAfterNextFrame(), "LevelFail") << "loaded directly";
}

TEST_F(LevelManagerTest, PauseStopsTheSetUpAndTheCountdownForAsLongAsItLasts) {
    load("MainGameScene");
    frames(30);
    manager().Pause();
    EXPECT_TRUE(active(at("UI/PausePage")));
    EXPECT_EQ(engine.clock().timeScale, 0);
    // Frames still run while paused, but game time stands still; unpaused, these 120 would have
    // passed the set-up at frame 60.
    frames(120);
    EXPECT_FALSE(active(at("Levels/Level1")));
    manager().Resume();
    EXPECT_FALSE(active(at("UI/PausePage")));
    EXPECT_EQ(engine.clock().timeScale, 1);
    // 30 frames were played before the pause, so 30 of the 60 are left for the set-up and 60 of
    // the 90 for the first display.
    expectTimeline({{30, "set-up delayed by the pause", [&] { return active(at("Levels/Level1")); }},
                    {60, "first display delayed too", [&] { return timeText() != "--"; }}},
                   61);

    // The timeline above runs on to its limit of 61, one frame past the display at 60; the 59
    // expected below depends on that limit.
    std::string shown = timeText();
    manager().Pause();
    frames(300);
    EXPECT_EQ(timeText(), shown) << "the display stands still while paused";
    manager().Resume();
    // Paused one frame after a display: the rest of that second is still to come.
    expectTimeline({{59, "next display after the rest of its second", [&] { return timeText() != shown; }}},
                   60);
}

TEST_F(LevelManagerTest, RetryAndHomeLeaveThroughTheAnimatedLoadingSceneAtFullSpeed) {
    struct Case {
        const char* what;
        void (LevelManager::*press)();
        const char* target;
    };
    for (Case c :
         {Case{"retry", &LevelManager::Retry, "MainGameScene"}, Case{"home", &LevelManager::Home, "Menu"}}) {
        SCOPED_TRACE(c.what);
        choose(4, 2);
        load("MainGameScene");
        frames(100);
        manager().Pause();
        (manager().*c.press)();
        // The pause set the time scale to 0, and leaving has to undo it or the next scene would
        // start with its time standing still.
        EXPECT_EQ(engine.clock().timeScale, 1);
        EXPECT_FALSE(active(at("UI/PausePage")));
        // The target is set by the press itself, while the loading scene becomes active only with
        // the next frame.
        EXPECT_EQ(loadingTarget(), c.target);
        EXPECT_EQ(sceneAfterNextFrame(), "Loading");
        EXPECT_EQ(store.getInt("CurrentLevel"), 4);
        EXPECT_EQ(store.getInt("CurrentBus"), 2);
    }
}

// The next button of the complete screen stores the level after the last one; a broken bus key can
// hold anything. Neither indexes outside the arrays: the last level that exists is played, and bus 1
// is driven.
TEST_F(LevelManagerTest, ChoicesOutsideTheArraysFallBackWithALogLine) {
    struct Case {
        int64_t level, bus;
        const char* group;
        const char* busPath;
        const char* start;
        bool help;
    };
    // A level above the range plays the last group and one below it the first, while any bad bus
    // becomes bus 1. Help goes by the stored number and not by the group played: 0 and -3 both
    // play level 1 without it.
    for (Case c : {Case{21, 2, "Levels/Level5", "Buses/Bus2", "Starts/Start5", false},
                   Case{0, 3, "Levels/Level1", "Buses/Bus3", "Starts/Start1", false},
                   Case{2, 7, "Levels/Level2", "Buses/Bus1", "Starts/Start2", false},
                   Case{1, 0, "Levels/Level1", "Buses/Bus1", "Starts/Start1", true},
                   Case{-3, -1, "Levels/Level1", "Buses/Bus1", "Starts/Start1", false}}) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.bus));
        choose(c.level, c.bus);
        // Emptied for each case, so that the counts below see only this load's lines.
        logLines.clear();
        load("MainGameScene");
        frames(130);
        // The line logged carries the number as stored, not the level that is played in its place.
        EXPECT_EQ(logged("lvl=" + std::to_string(c.level)), 1u);
        EXPECT_TRUE(active(at(c.group)));
        EXPECT_TRUE(active(at(c.busPath)));
        EXPECT_EQ(world().worldPosition(at(c.busPath)), world().worldPosition(at(c.start)));
        EXPECT_EQ(active(at("UI/HelpPage")), c.help);
        // 5 and 3 are the fixture scene's level groups and buses, and must change along with it.
        bool outside = c.level < 1 || c.level > 5 || c.bus < 1 || c.bus > 3;
        EXPECT_EQ(loggedContaining("there is no"), outside);
        EXPECT_NE(timeText(), "--") << "the countdown runs all the same";
    }
}

} // namespace
} // namespace sky::test
