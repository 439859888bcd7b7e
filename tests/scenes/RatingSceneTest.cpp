#include <algorithm>
#include <regex>

#include "SceneFixture.h"
#include "scripts/gameplay/CheckCollision.h"

namespace sky::test {

namespace {

// Level 1 played by the autopilot, rated on the complete screen: the stars one by one, the time and the
// life left, and the best kept in the progress keys.
struct RatingSceneTest : SceneFixture {
    static constexpr int kPar = 120; // Level1.json

    CheckCollision& bus() { return component<CheckCollision>(at("World/Buses/Bus1")); }
    // The traffic cars of the level in play.
    std::vector<ObjectId> cars() {
        std::vector<ObjectId> found;
        for (ObjectId r : world().roots())
            eachActive(r, [&](ObjectId id) {
                if (world().at(id).tag == "aicar") found.push_back(id);
            });
        return found;
    }
    // Drives level 1 to its end; `crashes` traffic cars meet the bus 20 s into the drive, 1.5 s apart.
    // Returns the game seconds from 100 frames after the scene load to the complete screen.
    double drive(int crashes) {
        play(1, 1);
        EXPECT_EQ(run("autopilot on"), "ok");
        double start = game->engine().clock().time;
        frames(20 * 60);
        std::vector<ObjectId> met = cars();
        EXPECT_FALSE(met.empty());
        for (int i = 0; i < crashes && !met.empty(); ++i) {
            bus().onCollisionEnter(met[size_t(i) % met.size()]);
            frames(90);
        }
        EXPECT_EQ(bus().lifeVal, 100 - 10 * crashes);
        for (int i = 0; i < 240 * 60 && scene() == "MainGameScene"; ++i)
            frames(1);
        EXPECT_EQ(scene(), "LevelComplete") << run("log");
        return game->engine().clock().time - start;
    }
    bool shown(const char* star) { return run("active " + std::string(star)) == "yes"; }
    int starsShown() { return shown("StarLeft") + shown("StarMiddle") + shown("StarRight"); }
    // The seconds the complete screen shows after "TIME ", -1 when it shows none.
    int shownSeconds() {
        std::smatch m;
        std::string t = run("text RunText");
        if (!std::regex_search(t, m, std::regex("^TIME (\\d+):(\\d\\d)   LIFE \\d+%$"))) return -1;
        return std::stoi(m[1]) * 60 + std::stoi(m[2]);
    }
};

// The stars appear one at a time, each with its sound; the time is the drive as the player counts it
// (from the countdown's start, 0.2 s before the autopilot's clock starts, to the drop press, about 4.1 s
// before the complete screen), and it and the stars become the level's best.
TEST_F(RatingSceneTest, ACleanRunWithinTheParEarnsThreeStarsOneByOneAndIsTheBest) {
    double took = drive(0);
    ASSERT_EQ(scene(), "LevelComplete");
    EXPECT_EQ(starsShown(), 0) << "on the first frame";
    game->recordedSound().played.clear();
    int seen = 0;
    for (int f = 0; f < 3 * 60; ++f) {
        frames(1);
        int now = starsShown();
        EXPECT_LE(now - seen, 1) << "one star at a time";
        seen = now;
    }
    EXPECT_EQ(starsShown(), 3);
    EXPECT_EQ(
        std::count(game->recordedSound().played.begin(), game->recordedSound().played.end(), Sound::Star), 3);
    int seconds = shownSeconds();
    EXPECT_NEAR(seconds, took - 3.9, 1.0) << run("text RunText");
    EXPECT_LE(seconds, kPar);
    EXPECT_EQ(run("text RunText"), "TIME " + std::to_string(seconds / 60) + ":" +
                                       (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60) +
                                       "   LIFE 100%");
    EXPECT_EQ(run("get BestStars1"), "3");
    EXPECT_EQ(run("get BestTime1"), std::to_string(seconds));
    EXPECT_EQ(run("text BestText").rfind("BEST 3 STARS   ", 0), 0u) << run("text BestText");
    RecordProperty("player_seconds", std::to_string(seconds));

    // Opened again with no run played: the stored best only, nothing written.
    ASSERT_EQ(run("set BestTime1 999"), "ok");
    ASSERT_EQ(run("load LevelComplete"), "ok");
    frames(3 * 60);
    EXPECT_EQ(starsShown(), 0);
    EXPECT_EQ(run("active RunText"), "no");
    EXPECT_EQ(run("text BestText"), "BEST 3 STARS   16:39");
    EXPECT_EQ(run("get BestTime1"), "999");
}

// One crash leaves 90 of the life bar: still the life star. Four leave 60: two stars, and the three
// stored before stay.
TEST_F(RatingSceneTest, LifeAtSeventyOrMoreKeepsTheLifeStarAndBestsNeverGetWorse) {
    drive(1);
    frames(3 * 60);
    EXPECT_EQ(starsShown(), 3);
    EXPECT_NE(run("text RunText").find("LIFE 90%"), std::string::npos) << run("text RunText");
    EXPECT_EQ(run("get BestStars1"), "3");
    int firstTime = shownSeconds();
    ASSERT_GT(firstTime, 0);
    ASSERT_EQ(run("set BestTime1 " + std::to_string(firstTime - 10)), "ok"); // a quicker run before

    drive(4);
    frames(3 * 60);
    EXPECT_EQ(starsShown(), 2);
    EXPECT_TRUE(shown("StarLeft") && shown("StarMiddle")) << "the first two appear";
    EXPECT_NE(run("text RunText").find("LIFE 60%"), std::string::npos) << run("text RunText");
    EXPECT_EQ(run("get BestStars1"), "3") << "two stars do not replace three";
    EXPECT_EQ(run("get BestTime1"), std::to_string(firstTime - 10)) << "a slower time does not replace it";
}

} // namespace
} // namespace sky::test
