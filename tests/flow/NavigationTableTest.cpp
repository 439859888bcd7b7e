#include <functional>

#include "GameFixture.h"
#include "scripts/platform/Services.h"

namespace sky::test {
namespace {

// What a screen had done when it asked for an advertisement or wrote a progress key.
struct Moment {
    std::string what; // "ad PLACEMENT" or "key KEY=VALUE"
    std::string loading, loading1, requested;
};

// Stands between the game and its store and advertising, writing down every request in order.
struct Witness : AdsGateway, ProgressStore {
    Game* game = nullptr;
    std::vector<Moment> moments;

    void note(std::string what) {
        GameSlots& slots = game->engine().slots();
        moments.push_back({std::move(what), Loading::Levelname(slots), Loading1::Levelname(slots),
                           std::string(game->engine().requestedScene())});
    }
    void start(const AdsSettings&) override {}
    void prepare() override {}
    void show(const std::string& placement) override { note("ad " + placement); }

    ProgressStore& real() const { return game->store(); }
    bool hasKey(std::string_view k) const override { return real().hasKey(k); }
    int64_t getInt(std::string_view k) const override { return real().getInt(k); }
    std::string getString(std::string_view k) const override { return real().getString(k); }
    bool setInt(std::string_view k, int64_t v) override {
        note("key " + std::string(k) + "=" + std::to_string(v));
        return real().setInt(k, v);
    }
    bool setString(std::string_view k, std::string_view v) override {
        note("key " + std::string(k) + "=" + std::string(v));
        return real().setString(k, v);
    }
};

// Every row of the navigation table, played through the real scene files: the screen is loaded as the
// player reaches it, its button pressed (or its rule brought about), and then, in this order, the
// advertisement asked for, the key written, the loading scene's target written, the scene requested,
// and on the next frame the scene reached.
struct NavigationTable : GameFixture {
    Witness witness;

    void SetUp() override {
        GameFixture::SetUp();
        frames(70);
        ASSERT_EQ(scene(), "Menu");
        watch();
    }
    void watch() {
        witness.game = game.get();
        game->engine().provide<AdsGateway>(&witness);
        game->engine().provide<ProgressStore>(&witness);
    }
    std::string requested() { return std::string(game->engine().requestedScene()); }
    void open(const std::string& screen, int settle = 90) {
        ASSERT_EQ(run("load " + screen), "ok");
        frames(1);
        ASSERT_EQ(scene(), screen);
        frames(settle); // the buttons have flown in
    }
    // Slides level selection's strip to the page that holds `level`, three levels a page.
    void showPageOf(int level) {
        for (int page = 1; page < (level + 2) / 3; ++page) {
            press("NxtBtn");
            frames(31); // the slide takes half a second
        }
    }
    void press(const std::string& button) { ASSERT_EQ(run("press " + button), "ok") << button; }
    // Frames until something asks for a scene, at most `limit`.
    void framesUntilRequested(int limit) {
        for (int i = 0; i < limit && requested().empty(); ++i)
            frames(1);
        ASSERT_NE(requested(), "") << "nothing asked for a scene in " << limit << " frames";
    }
    Vec3 pos(const std::string& name) {
        std::string p = run("pos " + name);
        Vec3 v;
        EXPECT_EQ(std::sscanf(p.c_str(), "%f %f %f", &v.x, &v.y, &v.z), 3) << p;
        return v;
    }
    std::string placeAt(const std::string& name, Vec3 at, float yaw) {
        char cmd[160];
        std::snprintf(cmd, sizeof cmd, "place %s %.3f %.3f %.3f %.1f", name.c_str(), at.x, at.y, at.z, yaw);
        return run(cmd);
    }
    void playLevel(int level) {
        ASSERT_EQ(run("set CurrentLevel " + std::to_string(level)), "ok");
        ASSERT_EQ(run("set CurrentBus 1"), "ok");
        open("MainGameScene", 150); // past the level's set-up
    }
};

TEST_F(NavigationTable, EveryRowAsksWritesTargetsAndLoadsInOrder) {
    NavigationTable& t = *this;
    struct Row {
        int n;
        const char* what;
        std::function<void()> arrive, act;
        const char* placement; // "" for none
        const char* key;       // "KEY=VALUE", "" for none
        const char* loading;   // the target after the operation; "before" when untouched
        const char* loading1;
        const char* scene; // requested, and reached on the next frame
    };
    auto nothing = [] {};
    std::vector<Row> rows = {
        // A new game starts with both targets empty, and its start-up writes neither.
        {1, "start-up goes to the menu", [&] { t.boot(); }, [&] { t.framesUntilRequested(70); }, "", "",
         "before", "before", "Menu"},
        {2, "menu play", [&] { t.open("Menu"); }, [&] { t.press("PlayBtn"); }, "menu", "", "before",
         "LevelSelection", "Loading1"},
        {3, "menu settings", [&] { t.open("Menu"); }, [&] { t.press("SettingsBtn"); }, "menu", "", "before",
         "Settings", "Loading1"},
        {4, "settings home", [&] { t.open("Settings"); }, [&] { t.press("HomeBtn"); }, "menu", "", "before",
         "Menu", "Loading1"},
        {5, "level selection back", [&] { t.open("LevelSelection"); }, [&] { t.press("BackBtn"); },
         "levelselection", "", "before", "Menu", "Loading1"},
        {6, "level selection settings", [&] { t.open("LevelSelection"); }, [&] { t.press("SettingsBtn"); },
         "levelselection", "", "before", "Settings", "Loading1"},
        {7, "level 1 on a fresh store", [&] { t.open("LevelSelection"); }, [&] { t.press("Level1"); },
         "levelselection", "key CurrentLevel=1", "before", "BusSelection", "Loading1"},
        {7, "level 5 with five unlocked",
         [&] {
             ASSERT_EQ(t.run("set TotalLevelsUnlocked 5"), "ok");
             t.open("LevelSelection");
             t.showPageOf(5);
         },
         [&] { t.press("Level5"); }, "levelselection", "key CurrentLevel=5", "before", "BusSelection",
         "Loading1"},
        {8, "bus selection play", [&] { t.open("BusSelection"); }, [&] { t.press("PlayBtn"); },
         "busselection", "", "MainGameScene", "before1", "Loading"},
        {9, "bus selection back", [&] { t.open("BusSelection"); }, [&] { t.press("BackBtn"); }, "", "",
         "before", "LevelSelection", "Loading1"},
        {10, "the countdown runs out", [&] { t.playLevel(1); },
         [&] {
             t.frames(60 * 240); // the shortest countdown is 240 s
             t.framesUntilRequested(60 * 181);
         },
         "", "key FailedReason=TIME UP...", "before", "before1", "LevelFail"},
        {11, "the bus runs over a pedestrian", [&] { t.playLevel(1); },
         [&] {
             // Driven at them: a bus that stands is waited for and runs nobody over.
             ASSERT_EQ(t.placeAt("Bus1", t.pos("WalkerA") + Vec3(0, 0.3f, 7), 0), "ok");
             ASSERT_EQ(t.run("drive 1 0 0"), "ok");
             t.framesUntilRequested(120);
             ASSERT_EQ(t.run("drive off"), "ok");
         },
         "", "key FailedReason=You killed humans!! Drive Carefully...", "before", "before1", "LevelFail"},
        {12, "the tenth crash into traffic", [&] { t.playLevel(1); },
         [&] {
             Vec3 home = t.pos("Bus1");
             for (int hit = 1; hit <= 10; ++hit) {
                 ASSERT_EQ(t.run("scene"), "MainGameScene") << "still playing before crash " << hit;
                 ASSERT_EQ(t.placeAt("Bus1", t.pos("/World/Levels/Level1/CarA/Car") + Vec3(0, 0.3f, 0), 90),
                           "ok");
                 for (int f = 0; f < 4 && t.requested().empty(); ++f)
                     t.frames(1);
                 if (!t.requested().empty()) break;
                 ASSERT_EQ(t.placeAt("Bus1", home, 0), "ok");
                 t.frames(70); // over a second apart, so the next touch is a crash of its own
             }
         },
         "", "key FailedReason=You crashed vehicles too many times...", "before", "before1", "LevelFail"},
        {13, "the aircraft leaves", [&] { t.playLevel(1); },
         [&] {
             ASSERT_EQ(t.run("autopilot on"), "ok");
             t.framesUntilRequested(60 * 230);
             ASSERT_EQ(t.run("autopilot off"), "ok");
         },
         "", "", "before", "before1", "LevelComplete"},
        {14, "pause page retry", [&] { t.playLevel(3); },
         [&] {
             t.press("PauseBtn");
             t.press("RetryBtn");
             EXPECT_EQ(t.run("timescale"), "1");
         },
         "", "", "MainGameScene", "before1", "Loading"},
        {15, "pause page home", [&] { t.playLevel(3); },
         [&] {
             t.press("PauseBtn");
             t.press("HomeBtn");
             EXPECT_EQ(t.run("timescale"), "1");
         },
         "", "", "Menu", "before1", "Loading"},
        {16, "complete screen next",
         [&] {
             ASSERT_EQ(t.run("set CurrentLevel 6"), "ok");
             t.open("LevelComplete", 150);
         },
         [&] { t.press("Nextbtn"); }, "levelcomplete", "key CurrentLevel=7", "before", "BusSelection",
         "Loading1"},
        {17, "complete screen retry", [&] { t.open("LevelComplete", 150); }, [&] { t.press("Retrybtn"); },
         "levelcomplete", "", "MainGameScene", "before1", "Loading"},
        {18, "complete screen home", [&] { t.open("LevelComplete", 150); }, [&] { t.press("Homebtn"); },
         "levelcomplete", "", "before", "Menu", "Loading1"},
        {19, "fail screen retry", [&] { t.open("LevelFail", 150); }, [&] { t.press("Retrybtn"); },
         "levelcomplete", "", "MainGameScene", "before1", "Loading"},
        {20, "fail screen home", [&] { t.open("LevelFail", 150); }, [&] { t.press("Homebtn"); },
         "levelcomplete", "", "before", "Menu", "Loading1"},
        {21, "the animated loading scene goes on after 4 s",
         [&] {
             loadingTarget() = "BusSelection";
             t.open("Loading", 0);
         },
         [&] {
             t.frames(239);
             ASSERT_EQ(t.requested(), "");
             t.framesUntilRequested(1);
         },
         "", "", "before", "before", "BusSelection"},
        {21, "an empty target sends it to the menu",
         [&] {
             loadingTarget() = "";
             t.open("Loading", 0);
         },
         [&] { t.framesUntilRequested(240); }, "", "", "before", "before", "Menu"},
        {22, "the instant loading scene goes on at once",
         [&] {
             loading1Target() = "Settings";
             t.open("Loading1", 0);
         },
         nothing, "", "", "before", "before", "Settings"},
        {22, "an empty target sends it to the menu",
         [&] {
             loading1Target() = "";
             t.open("Loading1", 0);
         },
         nothing, "", "", "before", "before", "Menu"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.n) + ": " + r.what);
        loadingTarget() = "before";
        loading1Target() = "before1";
        ASSERT_EQ(run("set TotalLevelsUnlocked 1"), "ok");
        ASSERT_EQ(run("set CurrentLevel 2"), "ok");
        r.arrive();
        if (HasFatalFailure()) return;
        watch(); // a new boot brings its own gateway and store
        std::string from = scene();
        // The loading scenes' first frame is their arrival; what they read was set just before it.
        std::string loadingBefore = loadingTarget(), loading1Before = loading1Target();
        witness.moments.clear();
        r.act();
        if (HasFatalFailure()) return;

        std::vector<std::string> expected;
        if (*r.placement) expected.push_back(std::string("ad ") + r.placement);
        if (*r.key) expected.push_back(r.key);
        std::vector<std::string> seen;
        for (const Moment& m : witness.moments) {
            seen.push_back(m.what);
            EXPECT_EQ(m.loading, loadingBefore) << m.what << ": before the target is written";
            EXPECT_EQ(m.loading1, loading1Before) << m.what;
            EXPECT_EQ(m.requested, "") << m.what << ": before the scene is requested";
        }
        EXPECT_EQ(seen, expected) << "the advertisement first, then the key, and nothing else";
        auto target = [](const char* want, const std::string& was) {
            return std::string(want) == "before" ? was : want;
        };
        EXPECT_EQ(loadingTarget(), target(r.loading, loadingBefore));
        EXPECT_EQ(loading1Target(), target(r.loading1, loading1Before));
        EXPECT_EQ(requested(), r.scene);
        EXPECT_EQ(scene(), from) << "the scene changes after the operation";
        frames(1);
        EXPECT_EQ(scene(), r.scene);
    }
}

// Row 7's condition: a locked level's button does nothing at all, and stays on the screen.
TEST_F(NavigationTable, ALockedLevelAsksForNothingWritesNothingAndStays) {
    ASSERT_EQ(run("set TotalLevelsUnlocked 2"), "ok");
    ASSERT_EQ(run("set CurrentLevel 2"), "ok");
    open("LevelSelection");
    loading1Target() = "before1";
    witness.moments.clear();
    press("Level3");
    showPageOf(20);
    press("Level20");
    frames(3);
    EXPECT_TRUE(witness.moments.empty());
    EXPECT_EQ(loading1Target(), "before1");
    EXPECT_EQ(run("get CurrentLevel"), "2");
    EXPECT_EQ(scene(), "LevelSelection");
}

} // namespace
} // namespace sky::test
