#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The stars a finished run earns: one for finishing, one for finishing with at least kLifeStar of the
// life bar left, one for taking no more than the level's par (whole seconds, as the complete screen shows
// them).
constexpr int kLifeStar = 70;
int starsFor(int lifeLeft, int seconds, int par);

// The figures of the run being played, in one place: the level controller fills in the level, its par and
// when the countdown started; the drop press finishes the run with the time taken and the life left; the
// complete screen reads a finished run once and clears it. One per game (a game slot); a new attempt
// starts it afresh, so a run given up or failed is never rated.
struct LevelRun {
    int level = 0;         // the level played, 0 before the level controller brings one on
    int par = 0;           // seconds; 0 when the level carries none (no time star then)
    double startedAt = -1; // game time the countdown started, below 0 before it has
    bool finished = false; // the drop was pressed
    int seconds = 0;       // whole seconds from the countdown's start to the drop press
    int lifeLeft = 0;      // the life bar at the drop press, 0 to 100

    static LevelRun& of(GameSlots& game) { return game.get<LevelRun>(); }

    int stars() const { return finished ? starsFor(lifeLeft, seconds, par) : 0; }
};

// The drop press: finishes the run in play with the time now and the life left on `bus`'s life bar.
// A run whose countdown has not started, or that is finished already, stays as it is.
void finishLevelRun(Script& script, ObjectId bus);

} // namespace sky
