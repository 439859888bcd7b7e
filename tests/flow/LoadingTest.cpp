#include "GameFixture.h"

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
    Loading::Levelname = "Settings";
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
        {60, "L"},     {78, "LO"},     {96, "LOA"},      {114, "LOAD"},       {132, "LOADI"},
        {150, "LOADIN"}, {168, "LOADING"}, {186, "LOADING..."}};
    EXPECT_EQ(changes, expected);
    // At 4 s the bus has covered two thirds of its 6 s drive.
    frames(1);
    EXPECT_EQ(run("pos Bus"), "4.000 0.000 1.600");
    EXPECT_EQ(scene(), "Loading");
    frames(1);
    EXPECT_EQ(scene(), "Settings");
    EXPECT_EQ(Loading::Levelname, "Settings") << "never cleared";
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

TEST_F(LoadingFixture, TheSameTargetTwiceWithoutANewWrite) {
    Loading1::Levelname = "LevelSelection";
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(run("load Loading1"), "ok");
        frames(2);
        EXPECT_EQ(scene(), "LevelSelection");
    }
    Loading::Levelname = "BusSelection";
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(run("load Loading"), "ok");
        frames(242);
        EXPECT_EQ(scene(), "BusSelection");
    }
}

} // namespace
} // namespace sky::test
