#include <gtest/gtest.h>

#include <algorithm>

#include "../ObjectPath.h"
#include "../flow/GameFixture.h"
#include "ScreenFixture.h"
#include "engine/ui/UiComponents.h"
#include "scripts/screens/LevelSelection.h"

namespace sky::test {
namespace {

constexpr int kAbsent = -1; // the count was never stored

// The real game, headless, past its start-up on the menu, then sent to the level selection screen.
struct LevelSelectionTest : OnTheMenuWithAds {
    ObjectId at(const std::string& path) { return objectAtPath(world(), "Canvas/" + path); }
    bool active(const std::string& path) { return world().activeInHierarchy(at(path)); }
    float stripX() { return world().at(at("Levels")).localPosition().x; }
    std::string level(int n) { return "Levels/Level" + std::to_string(n); }
    bool locked(int n) { return active(level(n) + "/Lock" + std::to_string(n)); }
    // The filled stars level n's card shows, 0 to 3; none while its row of stars is hidden.
    int stars(int n) {
        std::string row = level(n) + "/Stars" + std::to_string(n);
        int shown = 0;
        for (int k = 1; k <= 3; ++k)
            shown += active(row + "/Earned" + std::to_string(k));
        EXPECT_EQ(active(row), shown > 0) << "the row of level " << n << " shows with its first star";
        return shown;
    }
    // Loads the screen with the given count (kAbsent leaves the key as it is), runs its first frame and lets
    // the buttons land.
    void arrive(int unlocked) {
        if (unlocked != kAbsent) {
            ASSERT_EQ(run("set TotalLevelsUnlocked " + std::to_string(unlocked)), "ok");
        }
        ASSERT_EQ(run("load LevelSelection"), "ok");
        frames(1);
        ASSERT_EQ(scene(), "LevelSelection");
        frames(90);
    }
    std::string press(const std::string& name) { return run("press " + name); }
    // Slides to the page that carries level n (three to a page), one page per 0.5 s slide.
    void showPageOf(int n) {
        while (stripX() > -2000.0f * float((n - 1) / 3)) {
            ASSERT_EQ(press("NxtBtn"), "ok");
            frames(31);
        }
    }
};

TEST_F(LevelSelectionTest, AFreshDeviceStoresOneAndKeepsEveryMarkAndNoStar) {
    ASSERT_EQ(run("get TotalLevelsUnlocked"), "(absent)");
    arrive(kAbsent);
    EXPECT_EQ(run("get TotalLevelsUnlocked"), "1");
    EXPECT_EQ(stripX(), 0) << "page 1";
    EXPECT_FALSE(active("PrevBtn"));
    EXPECT_TRUE(active("NxtBtn"));
    for (int n = 2; n <= 20; ++n)
        EXPECT_TRUE(locked(n)) << n;
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(stars(n), 0) << n;
    EXPECT_EQ(run("text Number1"), "1") << "an open level's button shows its number";
}

// The mark of level n goes exactly when n is unlocked. A store from before the rating (an unlocked count
// and no best stars) shows no stars at any count.
TEST_F(LevelSelectionTest, MarksFollowTheUnlockedCountAndAStoreWithoutBestsShowsNoStars) {
    for (int unlocked : {1, 2, 5, 20, 21, 40}) {
        SCOPED_TRACE("TotalLevelsUnlocked " + std::to_string(unlocked));
        arrive(unlocked);
        EXPECT_EQ(run("get TotalLevelsUnlocked"), std::to_string(unlocked)) << "an existing count is kept";
        for (int n = 2; n <= 20; ++n)
            EXPECT_EQ(locked(n), n > unlocked) << "level " << n;
        for (int n = 1; n <= 20; ++n)
            EXPECT_EQ(stars(n), 0) << "level " << n;
    }
}

// What a card shows is its texts that are switched on: a locked card shows only its padlock (its number
// showed through on both sides of it), an open one its caption and number.
TEST_F(LevelSelectionTest, ALockedCardShowsNoTextAndAnOpenOneItsCaptionAndNumber) {
    auto shownTexts = [&](int n) {
        std::vector<std::string> texts;
        std::vector<ObjectId> todo{at(level(n))};
        while (!todo.empty()) {
            const GameObject& o = world().at(todo.back());
            todo.pop_back();
            if (const UiText* t = o.get<UiText>(); t && o.activeInHierarchy() && !t->text.empty())
                texts.push_back(t->text);
            todo.insert(todo.end(), o.children().begin(), o.children().end());
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    for (int unlocked : {1, 7, 20}) {
        SCOPED_TRACE("TotalLevelsUnlocked " + std::to_string(unlocked));
        arrive(unlocked);
        for (int n = 1; n <= 20; ++n) {
            std::vector<std::string> open{std::to_string(n), "LEVEL"};
            std::sort(open.begin(), open.end());
            EXPECT_EQ(shownTexts(n), n > unlocked ? std::vector<std::string>{} : open) << "level " << n;
            EXPECT_EQ(locked(n), n > unlocked) << "level " << n;
        }
    }
}

// Each card shows its level's best stars as stored; a broken value shows none.
TEST_F(LevelSelectionTest, EachCardShowsItsLevelsBestStars) {
    const char* stored[] = {"3", "1", "2", "0", "7", "-1", "", "", "", "",
                            "",  "",  "",  "",  "",  "",   "", "", "", "2"};
    for (int n = 1; n <= 20; ++n)
        if (*stored[n - 1]) {
            ASSERT_EQ(run("set BestStars" + std::to_string(n) + " " + stored[n - 1]), "ok");
        }
    arrive(21);
    const int expected[] = {3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(stars(n), expected[n - 1]) << "level " << n;
    EXPECT_TRUE(active("Levels/Level3/Stars3/Earned2") && !active("Levels/Level3/Stars3/Earned3"))
        << "the earned stars fill from the left";
    EXPECT_TRUE(active("Levels/Level3/Stars3/Slot3")) << "an unearned star shows as an empty slot";
}

// Page by page to the last and back: each slide ends exactly on its page, the page buttons change only
// at the two ends and as the slide begins.
TEST_F(LevelSelectionTest, PagesSlideHalfASecondToExactPositionsAndThePageButtonsChangeAtTheEnds) {
    arrive(1);
    auto slide = [&](const char* button, float from, float to, bool prevAfter, bool nextAfter) {
        SCOPED_TRACE(std::string(button) + " from " + std::to_string(int(from)));
        ASSERT_EQ(stripX(), from);
        const Vec3 before = world().at(at("Levels")).localPosition();
        ASSERT_EQ(press(button), "ok");
        EXPECT_EQ(active("PrevBtn"), prevAfter) << "as the slide begins";
        EXPECT_EQ(active("NxtBtn"), nextAfter);
        frames(15);
        EXPECT_NEAR(stripX(), (from + to) / 2, 70) << "linear, halfway after a quarter second";
        frames(15);
        EXPECT_EQ(stripX(), to) << "ends exactly on the page";
        const Vec3 after = world().at(at("Levels")).localPosition();
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.z, before.z);
        frames(1);
    };
    for (int page = 1; page < 7; ++page)
        slide("NxtBtn", -2000.0f * float(page - 1), -2000.0f * float(page), true, page < 6);
    for (int page = 7; page > 1; --page)
        slide("PrevBtn", -2000.0f * float(page - 1), -2000.0f * float(page - 2), page > 2, true);
}

TEST_F(LevelSelectionTest, APressDuringASlideIsIgnoredAndNotQueued) {
    arrive(1);
    ASSERT_EQ(press("NxtBtn"), "ok");
    frames(5);
    ASSERT_EQ(press("NxtBtn"), "ok");
    frames(40);
    EXPECT_EQ(stripX(), -2000) << "page 2, not page 3";
    ASSERT_EQ(press("NxtBtn"), "ok");
    frames(10);
    ASSERT_EQ(press("PrevBtn"), "ok");
    frames(40);
    EXPECT_EQ(stripX(), -4000) << "the back press during the slide did nothing";
    EXPECT_TRUE(active("PrevBtn"));
}

TEST_F(LevelSelectionTest, TheEndPagesIgnoreTheirHiddenButtonsOperations) {
    arrive(1);
    // The operations themselves: a hidden button cannot be tapped.
    auto* script = world().at(world().find("LevelSelection")).get<LevelSelection>();
    ASSERT_NE(script, nullptr);
    script->Prev();
    frames(40);
    EXPECT_EQ(stripX(), 0);
    EXPECT_FALSE(active("PrevBtn"));
    showPageOf(19);
    ASSERT_EQ(stripX(), -12000);
    EXPECT_FALSE(active("NxtBtn"));
    script->Next();
    frames(40);
    EXPECT_EQ(stripX(), -12000);
    EXPECT_TRUE(active("PrevBtn"));
}

// A locked level does nothing at all (level 1 is never locked, even by a stored 0); an unlocked one asks for
// its advertisement first, then stores the level, sets the instant loading scene's target and leaves through
// it to bus selection.
TEST_F(LevelSelectionTest, LevelButtonsStartOnlyUnlockedLevelsInTheRightOrder) {
    struct Case {
        int unlocked, level;
        bool starts;
    } cases[] = {{0, 1, true}, {0, 2, false}, {1, 1, true},   {1, 2, false},
                 {5, 5, true}, {5, 6, false}, {21, 20, true}, {19, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " with " + std::to_string(c.unlocked));
        ASSERT_EQ(run("set CurrentLevel 0"), "ok");
        loading1Target() = "before";
        arrive(c.unlocked);
        showPageOf(c.level);
        ads.seen.clear();
        ASSERT_EQ(press("Level" + std::to_string(c.level)), "ok");
        frames(3);
        if (!c.starts) {
            EXPECT_TRUE(ads.seen.empty());
            EXPECT_EQ(run("get CurrentLevel"), "0");
            EXPECT_EQ(loading1Target(), "before");
            EXPECT_EQ(scene(), "LevelSelection");
            continue;
        }
        ASSERT_EQ(ads.seen.size(), 1u);
        EXPECT_EQ(ads.seen[0].placement, "levelselection");
        EXPECT_EQ(ads.seen[0].currentLevel, "0") << "asked for before the key is written";
        EXPECT_EQ(ads.seen[0].loading1, "before");
        EXPECT_EQ(ads.seen[0].scene, "LevelSelection");
        EXPECT_EQ(run("get CurrentLevel"), std::to_string(c.level));
        EXPECT_EQ(loading1Target(), "BusSelection");
        EXPECT_EQ(scene(), "BusSelection");
    }
}

TEST_F(LevelSelectionTest, BackAndSettingsLeaveThroughTheInstantLoadingScene) {
    struct Row {
        const char* button;
        const char* arrives;
    } rows[] = {{"BackBtn", "Menu"}, {"SettingsBtn", "Settings"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        loading1Target() = "before";
        arrive(3);
        ads.seen.clear();
        ASSERT_EQ(press(r.button), "ok");
        ASSERT_EQ(ads.seen.size(), 1u);
        EXPECT_EQ(ads.seen[0].placement, "levelselection");
        EXPECT_EQ(ads.seen[0].loading1, "before");
        EXPECT_EQ(loading1Target(), r.arrives);
        EXPECT_EQ(run("get CurrentLevel"), "(absent)") << "no key is written";
        frames(1);
        EXPECT_EQ(scene(), "Loading1");
        frames(2);
        EXPECT_EQ(scene(), r.arrives);
    }
}

TEST_F(LevelSelectionTest, ComingBackFromBusSelectionStartsAgainOnPageOne) {
    arrive(9);
    showPageOf(8);
    ASSERT_EQ(press("Level8"), "ok");
    frames(3);
    ASSERT_EQ(scene(), "BusSelection");
    arrive(kAbsent);
    EXPECT_EQ(stripX(), 0);
    EXPECT_FALSE(active("PrevBtn"));
    EXPECT_TRUE(active("NxtBtn"));
}

// The fly-in throws Back and Settings below the screen; landed, they and the page's level buttons rest
// whole on it from 4:3 to 21:9, while the next page's buttons stay out of sight.
TEST_F(LevelSelectionTest, ButtonsRestOnScreenAtEveryAspectAndTheFlyInStartsOffIt) {
    ASSERT_EQ(run("load LevelSelection"), "ok");
    frames(1);
    for (Vec2 size : kScreenSizes) {
        game->layoutUi(size);
        for (const char* b : {"BackBtn", "SettingsBtn"})
            EXPECT_GT(game->layout().find(at(b))->rect.min.y, size.y) << b << " at " << size.x;
    }
    frames(90);
    for (int page : {1, 2}) {
        for (Vec2 size : kScreenSizes) {
            game->layoutUi(size);
            std::vector<std::string> onScreen = {"BackBtn", "SettingsBtn", "NxtBtn"};
            if (page == 2) onScreen.push_back("PrevBtn");
            for (int n = page * 3 - 2; n <= page * 3; ++n)
                onScreen.push_back(level(n));
            for (const std::string& b : onScreen) {
                SCOPED_TRACE(b + " at " + sizeName(size));
                expectOnScreen(game->layout(), world(), at(b), size, true, true);
            }
            for (int n : {page * 3 - 3, page * 3 + 1}) {
                if (n < 1) continue;
                const ScreenRect& r = game->layout().find(at(level(n)))->rect;
                EXPECT_TRUE(r.max.x < 0 || r.min.x > size.x) << "level " << n << " at " << size.x;
            }
        }
        showPageOf(4);
    }
}

// The buttons fly in one after another, Back after 0.1 s and Settings after 0.6 s.
TEST_F(LevelSelectionTest, BackAndSettingsFlyInOnTheirDelays) {
    auto rest = [&](const char* b) {
        ObjectId id = at(b);
        return world().at(id).localPosition();
    };
    ASSERT_EQ(run("load LevelSelection"), "ok");
    frames(1);
    const Vec3 backThrown = rest("BackBtn"), settingsThrown = rest("SettingsBtn");
    EXPECT_EQ(backThrown.y, -2000);
    EXPECT_EQ(settingsThrown.y, -2000);
    int backLeaves = -1, settingsLeaves = -1;
    for (int f = 1; f <= 100; ++f) {
        frames(1);
        if (backLeaves < 0 && rest("BackBtn").y != -2000) backLeaves = f;
        if (settingsLeaves < 0 && rest("SettingsBtn").y != -2000) settingsLeaves = f;
    }
    EXPECT_EQ(backLeaves, 6 + 1);
    EXPECT_EQ(settingsLeaves, 36 + 1);
    EXPECT_EQ(rest("BackBtn"), Vec3(-700, 130, 0));
    EXPECT_EQ(rest("SettingsBtn"), Vec3(700, 130, 0));
}

} // namespace
} // namespace sky::test
