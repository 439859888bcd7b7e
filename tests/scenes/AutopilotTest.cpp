#include <algorithm>

#include "SceneFixture.h"
#include "engine/ui/UiComponents.h"

namespace sky::test {
namespace {

// The autopilot plays whole levels through the real physics, vehicle and buttons, as a careful player
// would: every bus through every level, inside the shortest countdown, with no crash (the life bar stays
// full) and no pedestrian touched. The game time of each run is in its message.
struct Run {
    int level, bus;
};

struct AutopilotTest : SceneFixture, ::testing::WithParamInterface<Run> {
    // Found while it shows: the HUD goes during the boarding and the departure, the bar with it.
    ObjectId bar;
    float life() {
        if (!bar) bar = world().find("LifeBar");
        return world().valid(bar) ? get<UiSlider>(bar)->value : -1;
    }
};

TEST_P(AutopilotTest, CompletesTheLevelInsideTheShortestCountdown) {
    constexpr int kShortestCountdown = 240; // seconds
    play(GetParam().level, GetParam().bus);
    ASSERT_EQ(scene(), "MainGameScene");
    ASSERT_EQ(run("autopilot on"), "ok");
    double start = game->engine().clock().time;
    float lowestLife = life();
    for (int i = 0; i < kShortestCountdown * 60 && scene() == "MainGameScene"; ++i) {
        frames(1);
        if (scene() == "MainGameScene") lowestLife = std::min(lowestLife, life());
    }
    double took = game->engine().clock().time - start;
    std::string bus = "Bus" + std::to_string(GetParam().bus);
    std::string when = "after " + std::to_string(took) + " s of game time";
    if (scene() == "MainGameScene")
        when += ", " + bus + " at " + run("pos " + bus) + ", " + run("speed " + bus) + " km/h";
    EXPECT_EQ(scene(), "LevelComplete") << when << ": " << run("get FailedReason") << "\n" << run("log");
    EXPECT_LT(took, kShortestCountdown) << when;
    EXPECT_EQ(lowestLife, 100) << "a crash " << when;
    RecordProperty("game_seconds", std::to_string(took));
}

std::string runName(const ::testing::TestParamInfo<Run>& run) {
    return "Level" + std::to_string(run.param.level) + "Bus" + std::to_string(run.param.bus);
}

// Every bus through every level; the sanitizer build, which looks for memory faults rather than at the
// driving, takes the longest bus through every level and every bus through the first.
std::vector<Run> runs() {
    std::vector<Run> all;
    for (int bus = 1; bus <= 6; ++bus)
        for (int level = 1; level <= 20; ++level) {
#ifdef SKYPORT_SANITIZED_BUILD
            if (bus != 2 && level != 1) continue;
#endif
            all.push_back({level, bus});
        }
    return all;
}

INSTANTIATE_TEST_SUITE_P(LevelsAndBuses, AutopilotTest, ::testing::ValuesIn(runs()), runName);

} // namespace
} // namespace sky::test
