/*
 * Takes each navigation route by calling go() directly, with no button or screen involved, and
 * checks the advertisement, the progress key, the two loading targets and the scene it leads to.
 * WitnessAds replaces the game's advertising gateway and copies the key and both targets at the
 * moment an advertisement is shown, which is how the order inside go() becomes visible. A scene
 * asked for by go() is entered on the next frame, so every test steps frames before it looks at
 * where it arrived.
 */
#include "scripts/flow/Routes.h"
#include "GameFixture.h"

namespace sky::test {
namespace {

// Records, at the moment an advertisement is asked for, what the route had already written.
struct WitnessAds : AdsGateway {
    // Has to be set before a route with a placement is taken, because show() reaches the store and
    // the slots through it.
    Game* game = nullptr;
    struct Seen {
        std::string placement, loading, loading1;
        std::string keyValue; // the watched key's value at that moment, as text
    };
    std::vector<Seen> seen;
    // Set for each row before go(); it is empty for a route without a key, and the value recorded
    // then is not checked.
    std::string watchKey;
    void start(const AdsSettings&) override {}
    void prepare() override {}
    void show(const std::string& p) override {
        ProgressStore& store = game->store();
        // A text key such as FailedReason is recorded as it stands. Empty text falls back on the
        // integer, so CurrentLevel holding 0 is recorded as "0".
        std::string value = store.getString(watchKey);
        if (value.empty()) value = std::to_string(store.getInt(watchKey));
        GameSlots& slots = game->engine().slots();
        seen.push_back({p, Loading::Levelname(slots), Loading1::Levelname(slots), value});
    }
};

struct RoutesFixture : GameFixture {
    WitnessAds ads;
    void SetUp() override {
        GameFixture::SetUp();
        frames(70); // past the start-up, on the menu
        ASSERT_EQ(scene(), "Menu");
        ads.game = game.get();
        game->engine().provide<AdsGateway>(&ads);
    }
    // A script to take the routes from, as a screen's operation would.
    const Script& caller() { return *configs(); }
};

// Level completion has two rows because its route depends on the level: after 19 it writes
// CurrentLevel=20 and heads for BusSelection, while after 20 it writes no key and heads for
// LevelSelection.
TEST_F(RoutesFixture, EveryRowWritesItsKeyAndTargetAndLoadsItsScene) {
    struct Row {
        const char* what;
        Route route;
        const char* placement;
        const char* key;
        std::string value;
        const char* loading;  // expected Loading value after, "" for unchanged
        const char* loading1; // expected Loading1 value after
        const char* scene;    // requested
    } rows[] = {
        {"menu play", routes::menuPlay(), "menu", "", "", "", "LevelSelection", "Loading1"},
        {"menu settings", routes::menuSettings(), "menu", "", "", "", "Settings", "Loading1"},
        {"settings home", routes::settingsHome(), "menu", "", "", "", "Menu", "Loading1"},
        {"level selection back", routes::levelSelectionBack(), "levelselection", "", "", "", "Menu",
         "Loading1"},
        {"level selection settings", routes::levelSelectionSettings(), "levelselection", "", "", "",
         "Settings", "Loading1"},
        {"level 7 chosen", routes::levelChosen(7), "levelselection", "CurrentLevel", "7", "", "BusSelection",
         "Loading1"},
        {"bus selection play", routes::busSelectionPlay(), "busselection", "", "", "MainGameScene", "",
         "Loading"},
        {"bus selection back", routes::busSelectionBack(), "", "", "", "", "LevelSelection", "Loading1"},
        {"time up", routes::timeUp(), "", "FailedReason", "TIME UP...", "", "", "LevelFail"},
        {"ran over a pedestrian", routes::killedHuman(), "", "FailedReason",
         "You killed humans!! Drive Carefully...", "", "", "LevelFail"},
        {"out of life", routes::crashedOut(), "", "FailedReason", "You crashed vehicles too many times...",
         "", "", "LevelFail"},
        {"level complete", routes::levelComplete(), "", "", "", "", "", "LevelComplete"},
        {"pause retry", routes::pauseRetry("MainGameScene"), "", "", "", "MainGameScene", "", "Loading"},
        {"pause home", routes::pauseHome(), "", "", "", "Menu", "", "Loading"},
        {"complete next after 19", routes::completeNext(19), "levelcomplete", "CurrentLevel", "20", "",
         "BusSelection", "Loading1"},
        {"complete next after the last level", routes::completeNext(20), "levelcomplete", "", "", "",
         "LevelSelection", "Loading1"},
        {"complete retry", routes::completeRetry(), "levelcomplete", "", "", "MainGameScene", "", "Loading"},
        {"complete home", routes::completeHome(), "levelcomplete", "", "", "", "Menu", "Loading1"},
        {"fail retry", routes::failRetry(), "levelcomplete", "", "", "MainGameScene", "", "Loading"},
        {"fail home", routes::failHome(), "levelcomplete", "", "", "", "Menu", "Loading1"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Marker values that no route writes, so a target left alone can be told from one that was
        // written.
        loadingTarget() = "before";
        loading1Target() = "before1";
        ads.seen.clear();
        ads.watchKey = r.key;
        // Both keys get a value that no row expects as its result, so a missing write and an
        // unwanted one both show up.
        run("set CurrentLevel 0");
        run("set FailedReason x");
        go(caller(), r.route);
        if (*r.placement) {
            ASSERT_EQ(ads.seen.size(), 1u);
            EXPECT_EQ(ads.seen[0].placement, r.placement);
            // The advertisement comes first: nothing of the route is written yet.
            EXPECT_EQ(ads.seen[0].loading, "before");
            EXPECT_EQ(ads.seen[0].loading1, "before1");
            if (*r.key) {
                EXPECT_EQ(ads.seen[0].keyValue, std::string(r.key) == "CurrentLevel" ? "0" : "x")
                    << "the key still held its old value";
            }
        } else {
            EXPECT_TRUE(ads.seen.empty());
        }
        // A row with a key checks the new value; a row without one checks that neither key moved.
        if (*r.key)
            EXPECT_EQ(run(std::string("get ") + r.key), r.value);
        else {
            EXPECT_EQ(run("get CurrentLevel"), "0");
            EXPECT_EQ(run("get FailedReason"), "x");
        }
        EXPECT_EQ(loadingTarget(), *r.loading ? r.loading : "before") << "the other target is untouched";
        EXPECT_EQ(loading1Target(), *r.loading1 ? r.loading1 : "before1");
        EXPECT_EQ(scene(), "Menu") << "the scene changes after the operation";
        frames(1);
        EXPECT_EQ(scene(), r.scene);
        // Every row has to begin on the menu. Loading1 has already asked for its own target by
        // now, so this request must come before the next frame.
        ASSERT_EQ(run("load Menu"), "ok");
        frames(1);
    }
}

TEST_F(RoutesFixture, PlayFromTheMenuArrivesAtLevelSelectionThroughTheInstantScene) {
    go(caller(), routes::menuPlay());
    // The first frame enters Loading1, which asks for its target at once; the second enters that
    // target.
    frames(1);
    EXPECT_EQ(scene(), "Loading1");
    frames(1);
    EXPECT_EQ(scene(), "LevelSelection");
}

TEST_F(RoutesFixture, PauseRetryKeepsItsTargetWhileResultScreensWriteTheOther) {
    go(caller(), routes::pauseRetry("MainGameScene"));
    frames(1);
    // Loading waits 4 s before going on, so this route is taken while it is still up. The two
    // frames then pass through Loading1 to the menu.
    go(caller(), routes::completeHome());
    frames(2);
    EXPECT_EQ(scene(), "Menu");
    EXPECT_EQ(loadingTarget(), "MainGameScene");
    EXPECT_EQ(loading1Target(), "Menu");
}

TEST_F(RoutesFixture, ARouteToAMissingSceneIsALogLineNotACrash) {
    run("log");
    // With no placement, no key and a direct way, the scene request is all this route has to do.
    go(caller(), Route{"", "", {}, Route::Via::Direct, "Nowhere"});
    frames(1);
    EXPECT_EQ(scene(), "Menu");
    EXPECT_NE(run("log").find("the route leads to the scene \"Nowhere\", which does not exist"),
              std::string::npos);
}

} // namespace
} // namespace sky::test
