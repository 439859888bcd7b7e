#include "SceneFixture.h"

namespace sky::test {
namespace {

// The autopilot plays whole levels through the real physics, vehicle and buttons: every level of the
// scene can be completed well inside the shortest countdown and without touching a pedestrian, the
// first with every bus.
struct Run {
    int level, bus;
};

struct AutopilotTest : SceneFixture, ::testing::WithParamInterface<Run> {};

TEST_P(AutopilotTest, CompletesTheLevelWellInsideTheTime) {
    play(GetParam().level, GetParam().bus);
    ASSERT_EQ(scene(), "MainGameScene");
    ASSERT_EQ(run("autopilot on"), "ok");
    double start = game->engine().clock().time;
    int frames = framesUntilSceneChanges(240 * 60);
    double took = game->engine().clock().time - start;
    EXPECT_EQ(scene(), "LevelComplete") << "after " << took << " s: " << run("get FailedReason") << "\n"
                                        << run("log");
    EXPECT_GT(frames, 0);
    EXPECT_LT(took, 200) << "well inside the 240 s the countdown gives at the least";
    RecordProperty("game_seconds", std::to_string(took));
}

std::string runName(const ::testing::TestParamInfo<Run>& run) {
    return "Level" + std::to_string(run.param.level) + "Bus" + std::to_string(run.param.bus);
}

std::vector<Run> everyLevelThenEveryBus() {
    std::vector<Run> runs;
    for (int level = 1; level <= 20; ++level)
        runs.push_back({level, 1});
    for (int bus = 2; bus <= 6; ++bus)
        runs.push_back({1, bus});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(LevelsAndBuses, AutopilotTest, ::testing::ValuesIn(everyLevelThenEveryBus()),
                         runName);

} // namespace
} // namespace sky::test
