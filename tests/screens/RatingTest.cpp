#include <gtest/gtest.h>

#include "engine/store/MemoryStore.h"
#include "scripts/gameplay/LevelRun.h"
#include "scripts/screens/LevelBest.h"

namespace sky::test {
namespace {

TEST(Rating, StarsForFinishingLifeAndPar) {
    struct Case {
        int life, seconds, par, stars;
    } cases[] = {
        {100, 90, 120, 3},  // a clean, quick run
        {90, 120, 120, 3},  // one crash and on the par exactly
        {70, 60, 120, 3},   // the life star's edge
        {69, 60, 120, 2},   // just below it
        {100, 121, 120, 2}, // a second over the par
        {60, 200, 120, 1},  // finished, and that is all
        {0, 0, 120, 2},     // no life left yet finished (a drop at the last crash)
        {100, 10, 0, 2},    // a level without a par gives no time star
    };
    for (const Case& c : cases)
        EXPECT_EQ(starsFor(c.life, c.seconds, c.par), c.stars)
            << "life " << c.life << ", " << c.seconds << " s against a par of " << c.par;
}

TEST(Rating, ARunUnfinishedEarnsNothing) {
    LevelRun run;
    run.level = 3;
    run.par = 120;
    run.lifeLeft = 100;
    EXPECT_EQ(run.stars(), 0);
    run.finished = true;
    EXPECT_EQ(run.stars(), 3);
}

// The stars and the time improve each on its own; a worse run writes nothing.
TEST(Rating, BestKeysOnlyImprove) {
    MemoryStore store;
    EXPECT_EQ(storedBest(store, 4).stars, 0);
    EXPECT_FALSE(store.hasKey("BestStars4"));
    struct Step {
        int stars, seconds;
        int64_t bestStars, bestTime;
    } steps[] = {
        {2, 140, 2, 140}, // the first run is the best
        {3, 150, 3, 140}, // more stars, slower: the stars move, the time stays
        {1, 120, 3, 120}, // fewer stars, quicker: the time moves, the stars stay
        {2, 130, 3, 120}, // worse at both
    };
    for (const Step& s : steps) {
        LevelBest best = recordBest(store, 4, s.stars, s.seconds);
        EXPECT_EQ(store.getInt("BestStars4"), s.bestStars);
        EXPECT_EQ(store.getInt("BestTime4"), s.bestTime);
        EXPECT_EQ(best.stars, s.bestStars);
        EXPECT_EQ(best.seconds, s.bestTime);
    }
    EXPECT_FALSE(store.hasKey("BestStars3")) << "only the level played";
    EXPECT_EQ(describeBest(storedBest(store, 4)), "BEST 3 STARS   2:00");
}

TEST(Rating, BrokenOrMissingBestsReadAsNone) {
    MemoryStore store;
    EXPECT_EQ(describeBest(storedBest(store, 1)), "NO BEST YET");
    store.setInt("BestStars1", 9);
    store.setInt("BestTime1", -5);
    EXPECT_EQ(storedBest(store, 1).stars, 0);
    EXPECT_EQ(storedBest(store, 1).seconds, 0);
    store.setString("BestStars2", "three");
    EXPECT_EQ(storedBest(store, 2).stars, 0);
    // A broken value is replaced by the next finished run.
    EXPECT_EQ(recordBest(store, 1, 1, 75).stars, 1);
    EXPECT_EQ(store.getInt("BestStars1"), 1);
    EXPECT_EQ(store.getInt("BestTime1"), 75);
    EXPECT_EQ(describeBest(storedBest(store, 1)), "BEST 1 STAR   1:15");
}

TEST(Rating, ClockTimeShowsMinutesAndSeconds) {
    EXPECT_EQ(clockTime(0), "0:00");
    EXPECT_EQ(clockTime(59), "0:59");
    EXPECT_EQ(clockTime(61), "1:01");
    EXPECT_EQ(clockTime(600), "10:00");
    EXPECT_EQ(clockTime(-3), "0:00");
}

} // namespace
} // namespace sky::test
