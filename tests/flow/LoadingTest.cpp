#include "GameFixture.h"
#include "scripts/flow/Navigation.h"
#include <fstream>

namespace sky::test {
namespace {

struct LoadingFixture : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        frames(70); // past the start-up, whose own step would load the menu
        ASSERT_EQ(scene(), "Menu");
    }
};

TEST_F(LoadingFixture, CaptionSpellsOutOnScheduleAndTheBusDrivesFlat) {
    loadingTarget() = "Settings";
    ASSERT_EQ(run("load Loading"), "ok");
    frames(1); // the loading scene's first frame
    ASSERT_EQ(scene(), "Loading");
    std::string busStart = run("pos Bus");
    float y0 = std::stof(busStart.substr(busStart.find(' ') + 1));
    // (frame after the first frame, caption from then on)
    std::vector<std::pair<int, std::string>> changes;
    std::string last = run("text LoadingText");
    EXPECT_EQ(last, "");
    for (int f = 1; f <= 239; ++f) {
        frames(1);
        std::string now = run("text LoadingText");
        if (now != last) changes.push_back({f, now});
        last = now;
        std::string p = run("pos Bus");
        EXPECT_EQ(std::stof(p.substr(p.find(' ') + 1)), y0) << "the bus keeps its height";
    }
    std::vector<std::pair<int, std::string>> expected = {
        {60, "L"},      {78, "LO"},      {96, "LOA"},      {114, "LOAD"},
        {132, "LOADI"}, {150, "LOADIN"}, {168, "LOADING"}, {186, "LOADING..."}};
    EXPECT_EQ(changes, expected);
    // Spelt out, the caption's chain of steps has ended; only the scene change is still to come.
    World& w = game->engine().world();
    const Behaviour* loading = &componentOf<Loading>(w, w.find("Loading"), "Loading");
    EXPECT_EQ(game->engine().scheduler().pending(loading, "LoadText"), 0u);
    EXPECT_EQ(game->engine().scheduler().pending(loading, "LoadLevel"), 1u);
    // At 4 s the bus has covered two thirds of its 6 s drive.
    frames(1);
    EXPECT_EQ(run("pos Bus"), "4.000 0.000 1.600");
    EXPECT_EQ(scene(), "Loading");
    frames(1);
    EXPECT_EQ(scene(), "Settings");
    EXPECT_EQ(loadingTarget(), "Settings") << "never cleared";
}

// The caption's box is drawn only around letters: on every frame of the scene it is hidden or its caption
// has text, and it does show once the spelling begins.
TEST_F(LoadingFixture, TheCaptionBoxIsNeverShownEmpty) {
    loadingTarget() = "Settings";
    ASSERT_EQ(run("load Loading"), "ok");
    int shown = 0;
    for (int f = 0; f < 300; ++f) {
        frames(1);
        if (scene() != "Loading") break;
        std::string box = run("active CaptionPanel");
        ASSERT_TRUE(box == "no" || run("text LoadingText") != "") << "an empty box on frame " << f;
        shown += box == "yes";
    }
    EXPECT_EQ(scene(), "Settings");
    EXPECT_EQ(shown, 240 - 60 + 1) << "from the first letter, 60 frames in, to the last frame of the scene";
}

TEST_F(LoadingFixture, EmptyTargetsLeadToTheMenu) {
    ASSERT_EQ(run("load Loading"), "ok");
    frames(1);
    EXPECT_EQ(framesUntilSceneChanges(), 241);
    EXPECT_EQ(scene(), "Menu");

    ASSERT_EQ(run("load Loading1"), "ok");
    frames(1);
    EXPECT_EQ(scene(), "Loading1");
    frames(1);
    EXPECT_EQ(scene(), "Menu") << "the instant loading scene goes on at its first frame";
}

TEST_F(LoadingFixture, ATargetThatIsNoSceneLeadsToTheMenuWithALogLine) {
    run("log");
    for (const char* scene : {"Loading", "Loading1"}) {
        SCOPED_TRACE(scene);
        loadingTarget() = loading1Target() = "NoSuchScene";
        ASSERT_EQ(run(std::string("load ") + scene), "ok");
        frames(1);
        EXPECT_GT(framesUntilSceneChanges(300), 0);
        EXPECT_EQ(this->scene(), "Menu") << "a loading screen is never a dead end";
        EXPECT_NE(run("log").find("target \"NoSuchScene\" is no scene"), std::string::npos);
    }
}

TEST_F(LoadingFixture, TheSameTargetTwiceWithoutANewWrite) {
    loading1Target() = "LevelSelection";
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(run("load Loading1"), "ok");
        frames(2);
        EXPECT_EQ(scene(), "LevelSelection");
    }
    loadingTarget() = "BusSelection";
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(run("load Loading"), "ok");
        frames(242);
        EXPECT_EQ(scene(), "BusSelection");
    }
}

// The bus drives to the end point's world x and z taken as values in its parent's space, at its own
// height. Under a moved and turned parent that tells this drive apart from a world-space one and from
// one that also sets the height.
TEST(LoadingDrive, TheBusDrivesToTheEndPointsXAndZInItsParentsSpace) {
    Engine engine;
    engine.log().setEcho(false);
    registerFlowScripts(engine.scripts());
    ComponentParsers parsers;
    addBuiltinParsers(parsers);
    SceneFiles files(SKYPORT_SOURCE_DIR "/tests/flow/scenes", parsers);
    ASSERT_EQ(files.loadFile(engine, SKYPORT_SOURCE_DIR "/tests/flow/scenes/LoadingDrive.json"), "");
    World& w = engine.world();
    ObjectId bus = w.find("Bus");
    for (int i = 0; i < 1 + 180; ++i)
        engine.frame(1.0 / 60); // first frame, then half the 6 s drive
    Vec3 local = w.at(bus).localPosition();
    EXPECT_NEAR(local.x, (-6 + 6) / 2.0f, 1e-4);
    EXPECT_NEAR(local.z, (2 + 1.5f) / 2.0f, 1e-4);
    EXPECT_EQ(local.y, 0.5f) << "the bus keeps its height";
}

// The loading scene's script uses its references without a test: leaving one out is a load error that
// names the file, the line, the object and the field, not a crash when the scene runs.
TEST(LoadingDrive, AReferenceTheScriptNeedsIsALoadErrorWhenLeftOut) {
    Engine engine;
    engine.log().setEcho(false);
    registerFlowScripts(engine.scripts());
    ComponentParsers parsers;
    addBuiltinParsers(parsers);
    std::filesystem::path dir = freshTestFolder("skyport-required");
    std::ofstream(dir / "Broken.json") << "{\"objects\": [\n"
                                          " {\"name\": \"Bus\"},\n"
                                          " {\"name\": \"Loading\", \"scripts\": [{\"type\": \"Loading\",\n"
                                          "   \"fields\": {\"Bus\": \"/Bus\", \"LoadingText\": null}}]}]}\n";
    SceneFiles files(dir.string(), parsers);
    std::string error = files.loadFile(engine, (dir / "Broken.json").string());
    EXPECT_NE(error.find("Broken.json:4: /Loading: script Loading needs the field \"endpoint\""),
              std::string::npos)
        << error;
    EXPECT_EQ(engine.world().liveCount(), 0u) << "nothing of the scene stays";
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace sky::test
