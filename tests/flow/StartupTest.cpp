#include "GameFixture.h"
#include "scripts/gameplay/PassengerWalkers.h"

namespace sky::test {
namespace {

using StartupFixture = GameFixture;

TEST_F(StartupFixture, MenuArrivesOneSecondAfterTheFirstFrame) {
    EXPECT_EQ(scene(), "Startup");
    EXPECT_EQ(run("get isFirstTime"), "(absent)") << "written on the first frame, not at creation";
    frames(1); // the first frame: steps scheduled, isFirstTime created
    EXPECT_EQ(run("get isFirstTime"), "1");
    // LoadMenu runs 60 frames later; the load applies at the start of the frame after.
    EXPECT_EQ(framesUntilSceneChanges(), 61);
    EXPECT_EQ(scene(), "Menu");
    EXPECT_EQ(game->ads().prepared, 1) << "RequestAd ran at 0.2 s";
    EXPECT_TRUE(game->ads().started);
}

TEST_F(StartupFixture, RequestAdRunsAtTwoTenths) {
    frames(1);
    frames(11);
    EXPECT_EQ(game->ads().prepared, 0);
    frames(1);
    EXPECT_EQ(game->ads().prepared, 1);
}

TEST_F(StartupFixture, TheStartupObjectSurvivesEverySceneAndStaysOne) {
    frames(70);
    ASSERT_EQ(scene(), "Menu");
    GameConfigs* first = configs();
    ASSERT_NE(first, nullptr);
    for (const char* s : {"Settings", "Loading1", "LevelSelection", "Loading", "Menu"}) {
        ASSERT_EQ(run(std::string("load ") + s), "ok");
        frames(2);
    }
    EXPECT_EQ(configs(), first);
    EXPECT_EQ(run("active GameConfigs"), "yes");
    first->ShowAd("menu");
    EXPECT_EQ(game->ads().placements, (std::vector<std::string>{"menu"}));
}

TEST_F(StartupFixture, LaterStartsKeepIsFirstTimeAndTheMenuNeedsNoAdvertising) {
    frames(1);
    ASSERT_EQ(run("set isFirstTime 7"), "ok");
    boot();
    // No advertising gateway at all: the menu still comes on time.
    game->engine().provide<AdsGateway>(nullptr);
    EXPECT_EQ(framesUntilSceneChanges(), 62);
    EXPECT_EQ(scene(), "Menu");
    EXPECT_EQ(run("get isFirstTime"), "7") << "an existing key is never written again";
}

struct ThrowingAds : AdsGateway {
    void start(const AdsSettings&) override { throw std::runtime_error("no network"); }
    void prepare() override { throw std::runtime_error("no network"); }
    void show(const std::string&) override { throw std::runtime_error("no network"); }
};

TEST_F(StartupFixture, AFailingGatewayNeverStopsTheGame) {
    // The gateway is in place before the startup object is created, so its start throws too.
    boot("Menu");
    ThrowingAds ads;
    game->engine().provide<AdsGateway>(&ads);
    run("log");
    ASSERT_EQ(run("load Startup"), "ok");
    frames(1);
    EXPECT_NE(run("log").find("advertising: the services did not start"), std::string::npos);
    EXPECT_EQ(framesUntilSceneChanges(), 61);
    EXPECT_NO_THROW(startupObject().ShowAd("menu"));
    EXPECT_EQ(scene(), "Menu");
}

TEST_F(StartupFixture, LoadingTheStartupSceneAgainKeepsTheOneStartupObject) {
    frames(30); // before the first object's LoadMenu
    GameConfigs* first = configs();
    ASSERT_EQ(run("load Startup"), "ok");
    frames(1);
    EXPECT_EQ(configs(), first) << "Instance still names the first object";
    int startupObjects = 0;
    game->engine().world().forEach(
        [&](ObjectId, GameObject& o) { startupObjects += o.get<GameConfigs>() != nullptr; });
    EXPECT_EQ(startupObjects, 1);
    EXPECT_EQ(framesUntilSceneChanges(), 31)
        << "the first object's own LoadMenu, due 1 s after its first frame";
    EXPECT_EQ(scene(), "Menu");
    EXPECT_EQ(framesUntilSceneChanges(200), -1) << "and the menu is loaded once";
}

// A script asking for a service the platform lacks gets one log line and a harmless stand-in.
TEST_F(StartupFixture, AMissingServiceIsALogLineAndASafeReturn) {
    frames(1);
    game->engine().provide<ProgressStore>(nullptr);
    game->engine().provide<AddressOpener>(nullptr);
    run("log");
    startupObject().MoreGames();
    EXPECT_FALSE(startupObject().store().setInt("CurrentLevel", 3));
    EXPECT_EQ(startupObject().store().getInt("CurrentLevel"), 0);
    std::string log = run("log");
    EXPECT_NE(log.find("asked for the progress store, which this platform does not provide"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("asked for a way to open addresses"), std::string::npos) << log;
    EXPECT_NE(log.find("could not open the publisher's page"), std::string::npos) << log;
}

TEST_F(StartupFixture, MoreGamesOpensOnlyWebAddressesAndNeverLogsThem) {
    auto& opener = static_cast<RecordingOpener&>(game->opener());
    frames(1);
    startupObject().MoreGames();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], game->settings().publisherPage);
    run("log");
    for (std::string bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://x.example/a b", "--help", "http://"}) {
        game->settings().publisherPage = bad;
        startupObject().MoreGames();
        std::string log = run("log");
        EXPECT_NE(log.find("could not open the publisher's page"), std::string::npos) << bad;
        EXPECT_EQ(log.find(bad), std::string::npos) << "the address stays out of the log";
    }
    EXPECT_EQ(opener.opened.size(), 1u);
}

// Each running game owns the values that outlive its scenes: a second game in the same process (tests make
// many) neither sees nor overwrites the first one's startup object, loading targets or walkers' slots.
TEST_F(StartupFixture, TwoGamesInOneProcessKeepTheirOwnSlots) {
    frames(70);
    GameConfigs* mine = configs();
    ASSERT_NE(mine, nullptr);

    std::filesystem::path otherDir = freshTestFolder("skyport-other");
    GameOptions o;
    o.headless = true;
    o.dataDir = otherDir.string();
    o.seed = 1;
    o.startScene = "Menu";
    auto other = std::make_unique<Game>(o);
    std::string err;
    ASSERT_TRUE(other->boot(err)) << err;
    Engine& theirs = other->engine();
    theirs.log().setEcho(false);
    auto otherFrames = [&](int n) {
        for (int i = 0; i < n; ++i)
            other->frame(1.0 / 60);
    };
    // Its startup object comes after its menu, so it stands elsewhere in its world than ours in ours.
    ASSERT_TRUE(theirs.loadSceneNow("Startup")) << theirs.fatalError();
    otherFrames(1);
    ObjectId theirConfigs = GameConfigs::Instance(theirs.slots()).object;
    ASSERT_TRUE(theirs.world().valid(theirConfigs));
    EXPECT_NE(theirs.world().at(theirConfigs).get<GameConfigs>(), nullptr);
    EXPECT_EQ(configs(), mine) << "our startup object is still the one reached";

    frames(90); // the menu's buttons have flown in
    ASSERT_EQ(run("press PlayBtn"), "ok");
    EXPECT_EQ(loading1Target(), "LevelSelection");
    EXPECT_EQ(Loading1::Levelname(theirs.slots()), "") << "the other game's target is untouched";

    // Each plays a level of its own; each walker's slot holds its own game's passenger.
    ASSERT_EQ(run("set CurrentLevel 1"), "ok");
    ASSERT_EQ(run("load MainGameScene"), "ok");
    frames(100);
    otherFrames(70); // its startup object has gone on to its menu
    other->store().setInt("CurrentLevel", 2);
    theirs.requestScene("MainGameScene");
    otherFrames(100);
    World& w = game->engine().world();
    ObjectId passenger = WalktoBus::Instance(game->engine().slots()).object;
    ASSERT_TRUE(w.valid(passenger));
    EXPECT_EQ(w.path(passenger).rfind("/World/Levels/Level1/", 0), 0u) << w.path(passenger);
    ObjectId theirPassenger = WalktoBus::Instance(theirs.slots()).object;
    ASSERT_TRUE(theirs.world().valid(theirPassenger));
    EXPECT_EQ(theirs.world().path(theirPassenger).rfind("/World/Levels/Level2/", 0), 0u);

    other.reset();
    std::filesystem::remove_all(otherDir);
}

} // namespace
} // namespace sky::test
