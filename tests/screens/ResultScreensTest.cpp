#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "../flow/GameFixture.h"
#include "ScreenFixture.h"
#include "engine/ui/UiComponents.h"

namespace sky::test {
namespace {

// The real game, headless, past its start-up on the menu, then on one of the result screens.
struct ResultScreens : OnTheMenuWithAds {
    // Loads the screen and runs its first frame.
    void open(const std::string& screen) {
        ASSERT_EQ(run("load " + screen), "ok");
        frames(1);
        ASSERT_EQ(scene(), screen);
    }
    ObjectId find(const std::string& name) { return world().find(name); }
    Vec3 local(const std::string& name) { return world().at(find(name)).localPosition(); }
    std::string text(const std::string& name) { return run("text " + name); }
};

// A button of a screen and how long after the screen's first frame it starts back.
struct Entrance {
    const char* button;
    double delay;
};

// From just after the screen's first frame (60 frames a second): every button has jumped to x 2000 in its
// parent's coordinates, keeps its y and z throughout, sets off on the frame its delay ends (so first
// shows a move on the frame after) and lands exactly where the scene put it 0.7 s later.
void expectEntrances(ResultScreens& t, const std::string& screen, const std::vector<Entrance>& rows,
                     const std::vector<Vec3>& rest) {
    SCOPED_TRACE(screen);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(t.local(rows[i].button), Vec3(2000, rest[i].y, rest[i].z)) << rows[i].button;
    std::vector<int> left(rows.size(), -1), landed(rows.size(), -1);
    for (int f = 1; f <= 160; ++f) {
        t.frames(1);
        for (size_t i = 0; i < rows.size(); ++i) {
            Vec3 at = t.local(rows[i].button);
            EXPECT_EQ(at.y, rest[i].y) << rows[i].button;
            if (left[i] < 0 && at.x < 2000 - 1) left[i] = f;
            if (landed[i] < 0 && at == rest[i]) landed[i] = f;
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        int delay = int(std::lround(rows[i].delay * 60));
        EXPECT_EQ(left[i], delay + 1) << rows[i].button << " moves on the first frame after its delay";
        EXPECT_EQ(landed[i], delay + 42) << rows[i].button << " lands 0.7 s after it set off";
        EXPECT_EQ(t.local(rows[i].button), rest[i]);
    }
}

std::vector<Vec3> restingPlaces(const std::string& screen, const std::vector<Entrance>& rows) {
    std::vector<Vec3> rest;
    for (const Entrance& r : rows)
        rest.push_back(scenePosition(screen, r.button));
    return rest;
}

TEST_F(ResultScreens, CompleteScreenRecordsTheLevelAndBringsItsButtonsInOneAfterAnother) {
    std::vector<Entrance> rows = {{"Nextbtn", 0.1}, {"Retrybtn", 0.6}, {"Homebtn", 1.6}};
    std::vector<Vec3> rest = restingPlaces("LevelComplete", rows);
    open("LevelComplete");
    expectEntrances(*this, "LevelComplete", rows, rest);
}

TEST_F(ResultScreens, FailScreenShowsTheReasonAndBringsItsButtonsIn) {
    std::vector<Entrance> rows = {{"Retrybtn", 0.1}, {"Homebtn", 1.1}};
    std::vector<Vec3> rest = restingPlaces("LevelFail", rows);
    run("set FailedReason TIME UP...");
    open("LevelFail");
    EXPECT_EQ(text("FailedReason"), "TIME UP...") << "shown on the first frame";
    expectEntrances(*this, "LevelFail", rows, rest);
}

TEST_F(ResultScreens, CompletingTheHighestUnlockedLevelOpensExactlyTheNextOne) {
    struct Case {
        int level;
        const char* unlockedBefore; // "" for absent
        const char* unlockedAfter;
    } cases[] = {
        {3, "3", "4"}, {3, "7", "7"}, {3, "2", "4"}, {7, "7", "8"}, {20, "20", "21"}, {1, "", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " with " + c.unlockedBefore);
        boot(); // a fresh store each time, so "absent" is absent
        frames(70);
        ASSERT_EQ(run("set CurrentLevel " + std::to_string(c.level)), "ok");
        if (*c.unlockedBefore) {
            ASSERT_EQ(run(std::string("set TotalLevelsUnlocked ") + c.unlockedBefore), "ok");
        }
        ASSERT_EQ(run("get TotalLevelsUnlocked"), *c.unlockedBefore ? c.unlockedBefore : "(absent)");
        open("LevelComplete");
        EXPECT_EQ(run("get TotalLevelsUnlocked"), c.unlockedAfter);
        EXPECT_EQ(text("LevelNumber"), "LEVEL " + std::to_string(c.level));
        EXPECT_EQ(run("get CurrentLevel"), std::to_string(c.level)) << "the screen itself never moves on";
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
    }
}

// Each button in order: the advertisement is asked for before anything is written, then the key and the
// loading scene's target are written, the loading scene comes in on the next frame and goes on to the
// target.
TEST_F(ResultScreens, EveryButtonAsksForItsAdvertisementThenWritesThenLeavesThroughItsLoadingScene) {
    struct Row {
        const char* screen;
        const char* button;
        const char* currentLevelAfter;
        const char* loading;  // Loading's target after, "before" when untouched
        const char* loading1; // Loading1's target after
        const char* via;
        const char* arrives;
    } rows[] = {
        {"LevelComplete", "Nextbtn", "4", "before", "BusSelection", "Loading1", "BusSelection"},
        {"LevelComplete", "Retrybtn", "3", "MainGameScene", "before1", "Loading", "MainGameScene"},
        {"LevelComplete", "Homebtn", "3", "before", "Menu", "Loading1", "Menu"},
        {"LevelFail", "Retrybtn", "3", "MainGameScene", "before1", "Loading", "MainGameScene"},
        {"LevelFail", "Homebtn", "3", "before", "Menu", "Loading1", "Menu"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.screen) + " " + r.button);
        ASSERT_EQ(run("set CurrentLevel 3"), "ok");
        ASSERT_EQ(run("set TotalLevelsUnlocked 9"), "ok");
        loadingTarget() = "before";
        loading1Target() = "before1";
        ads.seen.clear();
        open(r.screen);
        frames(150); // every button has landed
        ASSERT_EQ(run(std::string("press ") + r.button), "ok");
        ASSERT_EQ(ads.seen.size(), 1u);
        EXPECT_EQ(ads.seen[0].placement, "levelcomplete") << "the fail screen asks for the same placement";
        EXPECT_EQ(ads.seen[0].currentLevel, "3") << "asked for before the key is written";
        EXPECT_EQ(ads.seen[0].loading, "before");
        EXPECT_EQ(ads.seen[0].loading1, "before1");
        EXPECT_EQ(ads.seen[0].scene, r.screen);
        EXPECT_EQ(run("get CurrentLevel"), r.currentLevelAfter);
        EXPECT_EQ(loadingTarget(), r.loading);
        EXPECT_EQ(loading1Target(), r.loading1);
        EXPECT_EQ(scene(), r.screen) << "the scene changes after the press";
        frames(1);
        EXPECT_EQ(scene(), r.via);
        int took = framesUntilSceneChanges(400);
        EXPECT_EQ(scene(), r.arrives);
        // The animated scene asks for its target 4 s after its first frame, which lands a frame later.
        EXPECT_EQ(took, std::string(r.via) == "Loading" ? 241 : 1);
        EXPECT_EQ(run("get TotalLevelsUnlocked"), "9") << "neither screen lowers it";
        ASSERT_EQ(run("load Menu"), "ok");
        frames(1);
    }
}

TEST_F(ResultScreens, NextPressedTwiceStoresTheSameNextLevel) {
    run("set CurrentLevel 5");
    open("LevelComplete");
    frames(20); // Next is on its way in, well inside the screen: a press acts at once
    ASSERT_EQ(run("press Nextbtn"), "ok");
    ASSERT_EQ(run("press Nextbtn"), "ok") << "the scene has not changed yet";
    EXPECT_EQ(run("get CurrentLevel"), "6");
    EXPECT_EQ(ads.seen.size(), 2u);
    frames(2);
    EXPECT_EQ(scene(), "BusSelection");
}

// After the last level there is no next one: Next leads to level selection and stores nothing, and the
// unlocked count stops one past the last level, which opens every level.
TEST_F(ResultScreens, AfterTheLastLevelNextLeadsToLevelSelection) {
    run("set CurrentLevel 20");
    run("set TotalLevelsUnlocked 20");
    open("LevelComplete");
    EXPECT_EQ(run("get TotalLevelsUnlocked"), "21");
    frames(20);
    ASSERT_EQ(run("press Nextbtn"), "ok");
    EXPECT_EQ(run("get CurrentLevel"), "20");
    frames(1);
    EXPECT_EQ(scene(), "Loading1");
    framesUntilSceneChanges(400);
    EXPECT_EQ(scene(), "LevelSelection");
    EXPECT_EQ(run("get TotalLevelsUnlocked"), "21");
}

// A stored level number out of range (from an old store that went on past the last level, or a broken
// key) shows the level the gameplay scene plays for it, the nearest that exists, and the unlocked count
// the screen writes stays within one past the last level.
TEST_F(ResultScreens, LevelNumbersOutOfRangeShowTheLevelPlayed) {
    struct Case {
        const char* stored;
        int shown;
        const char* unlockedAfter; // from 1 before
    } cases[] = {
        {"21", 20, "21"}, {"26", 20, "21"}, {"4294967301", 20, "21"}, {"9223372036854775807", 20, "21"},
        {"0", 1, "2"},    {"-3", 1, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(run(std::string("set CurrentLevel ") + c.stored), "ok");
        ASSERT_EQ(run("set TotalLevelsUnlocked 1"), "ok");
        open("LevelComplete");
        EXPECT_EQ(text("LevelNumber"), "LEVEL " + std::to_string(c.shown));
        EXPECT_EQ(run("get TotalLevelsUnlocked"), c.unlockedAfter);
        open("LevelFail");
        EXPECT_EQ(text("LevelNumber"), "LEVEL " + std::to_string(c.shown));
    }
}

TEST_F(ResultScreens, TheFailScreenShowsWhicheverReasonWasStoredLast) {
    ASSERT_EQ(run("get FailedReason"), "(absent)") << "a fresh device";
    run("set CurrentLevel 5");
    for (const char* reason : {"", "TIME UP...", "You crashed vehicles too many times...",
                               "You killed humans!! Drive Carefully..."}) {
        SCOPED_TRACE(reason);
        if (*reason) {
            ASSERT_EQ(run(std::string("set FailedReason ") + reason), "ok");
        }
        open("LevelFail");
        EXPECT_EQ(text("FailedReason"), reason);
        EXPECT_EQ(text("LevelNumber"), "LEVEL 5");
    }
}

// From 4:3 to 21:9 the buttons rest wholly on the screen, and at x 2000 they are wholly off it.
TEST_F(ResultScreens, ButtonsRestOnScreenAndFlyInFromBeyondItAtEveryAspect) {
    struct Screen {
        const char* name;
        std::vector<const char*> buttons;
    } screens[] = {{"LevelComplete", {"Nextbtn", "Retrybtn", "Homebtn"}},
                   {"LevelFail", {"Retrybtn", "Homebtn"}}};
    for (const Screen& s : screens) {
        open(s.name);
        for (bool resting : {false, true}) {
            if (resting) frames(150);
            for (Vec2 size : kScreenSizes) {
                game->layoutUi(size);
                for (const char* b : s.buttons) {
                    SCOPED_TRACE(std::string(s.name) + " " + b + " at " + sizeName(size) +
                                 (resting ? " resting" : " thrown"));
                    if (resting) {
                        expectOnScreen(game->layout(), world(), find(b), size, true, false);
                    } else {
                        const UiLayout::Element* e = game->layout().find(find(b));
                        ASSERT_NE(e, nullptr);
                        EXPECT_GT(e->rect.min.x, size.x) << "off to the right";
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace sky::test
