#pragma once
#include <string>

#include "engine/store/ProgressStore.h"

namespace sky {

// A level's best result so far, kept in the progress keys BestStars<N> (0 to 3) and BestTime<N> (whole
// seconds). A store from before the rating (no such keys) has no best: no stars, no time.
struct LevelBest {
    int stars = 0;   // 0 to 3
    int seconds = 0; // 0: no time yet
};

// What the store holds for `level`; a broken value (out of range) counts as none.
LevelBest storedBest(const ProgressStore& progress, int level);
// Records a finished run: a better star count and a shorter time each replace the stored one on their
// own. Returns the best after.
LevelBest recordBest(ProgressStore& progress, int level, int stars, int seconds);

std::string clockTime(int seconds); // "m:ss"
std::string describeBest(const LevelBest& best);

} // namespace sky
