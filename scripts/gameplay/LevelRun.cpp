/*
 * Adds up a run's stars and, at the drop press, freezes its time and life once.
 */
#include "scripts/gameplay/LevelRun.h"

#include <algorithm>
#include <cmath>

#include "scripts/gameplay/CheckCollision.h"

namespace sky {

int starsFor(int lifeLeft, int seconds, int par) {
    int stars = 1;
    if (lifeLeft >= kLifeStar) ++stars;
    if (par > 0 && seconds <= par) ++stars;
    return stars;
}

void finishLevelRun(Script& script, ObjectId bus) {
    LevelRun& run = LevelRun::of(script.slots());
    if (run.finished || run.startedAt < 0) return;
    run.finished = true;
    // Rounding down favours the player: 45.9 s counts as 45 and still meets a par of 45.
    run.seconds = int(std::floor(std::max(0.0, script.time() - run.startedAt)));
    const auto* life = script.resolve(ScriptHandle<CheckCollision>{bus});
    run.lifeLeft = life ? std::clamp(life->lifeVal, 0, CheckCollision::kFullLife) : 0;
}

} // namespace sky
