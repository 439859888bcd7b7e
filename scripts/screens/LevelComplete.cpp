/*
 * Settles a finished level and presents its result. The level number is worked out first, because
 * the unlock count, the rating and the way onward depend on it. The rating then takes the run out
 * of its slot, merges it into the stored best and fills the texts. Stars appear through a timed
 * chain in which each shown star schedules the next until the earned number is reached.
 */
#include "scripts/screens/LevelComplete.h"

#include <algorithm>
#include <cstdio>

#include "scripts/flow/Routes.h"
#include "scripts/gameplay/LevelRun.h"
#include "scripts/screens/LevelBest.h"

namespace sky {

const ScriptType& LevelComplete::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<LevelComplete>("LevelComplete")
                                       .field("Nextbtn", &LevelComplete::Nextbtn)
                                       .required()
                                       .field("Retrybtn", &LevelComplete::Retrybtn)
                                       .required()
                                       .field("Homebtn", &LevelComplete::Homebtn)
                                       .required()
                                       .field("CurrentLevel", &LevelComplete::CurrentLevel)
                                       .field("LevelText", &LevelComplete::LevelText)
                                       .field("Stars", &LevelComplete::Stars)
                                       .field("RunText", &LevelComplete::RunText)
                                       .field("BestText", &LevelComplete::BestText)
                                       .op("ShowStar", &LevelComplete::ShowStar)
                                       .op("Next", &LevelComplete::Next)
                                       .op("Retry", &LevelComplete::Retry)
                                       .op("Home", &LevelComplete::Home)
                                       .build();
    return type;
}

void LevelComplete::start() {
    ProgressStore& progress = store();
    CurrentLevel = levels::played(progress.getInt("CurrentLevel")); // the level the gameplay scene played
    // Only finishing the highest unlocked level opens a new one; replaying an earlier level never
    // lowers the count.
    if (CurrentLevel >= progress.getInt("TotalLevelsUnlocked"))
        progress.setInt("TotalLevelsUnlocked", levels::unlockedAfter(CurrentLevel));
    if (LevelText) setText(LevelText, "LEVEL " + std::to_string(CurrentLevel));
    showRun();
    buttonEntrance(Nextbtn, AxisX, 2000, 0.1);
    buttonEntrance(Retrybtn, AxisX, 2000, 0.6);
    buttonEntrance(Homebtn, AxisX, 2000, 1.6);
}

// The run is rated once: it is cleared as it is read, so coming back to this screen without playing
// again (or opening it directly) rates nothing and stores nothing.
void LevelComplete::showRun() {
    LevelRun& slot = LevelRun::of(slots());
    // Copied by value, since `slot` is a reference and the reset on the next line would wipe the
    // result.
    const LevelRun run = slot;
    slot = {};
    for (ObjectId star : Stars)
        setActive(star, false);
    const bool rated = run.finished && run.level == CurrentLevel;
    if (run.finished && !rated)
        log("LevelComplete: the run finished was level " + std::to_string(run.level) + ", not level " +
            std::to_string(CurrentLevel) + "; it is not rated");
    earned_ = rated ? run.stars() : 0;
    // The best comes back already merged: a stored 2 stars in 95 s met by a run of 3 stars in 100
    // s gives 3 stars in 95 s, shown as 1:35.
    const LevelBest best =
        rated ? recordBest(store(), CurrentLevel, earned_, run.seconds) : storedBest(store(), CurrentLevel);
    if (RunText) {
        setActive(RunText, rated);
        if (rated)
            setText(RunText,
                    "TIME " + clockTime(run.seconds) + "   LIFE " + std::to_string(run.lifeLeft) + "%");
    }
    if (BestText) setText(BestText, describeBest(best));
    if (earned_ > 0) invoke("ShowStar", kFirstStar);
}

void LevelComplete::ShowStar() {
    // Ends the chain at the earned number or the last star object, whichever comes first, and
    // keeps the index below in range. With no Stars filled in, the first call returns here.
    if (shown_ >= earned_ || size_t(shown_) >= Stars.size()) return;
    setActive(Stars[size_t(shown_++)], true);
    sound().play(Sound::Star);
    // Three earned stars come about 0.5, 0.9 and 1.3 seconds after the start; the third schedules
    // nothing more.
    if (shown_ < earned_) invoke("ShowStar", kStarGap);
}

void LevelComplete::Next() {
    go(*this, routes::completeNext(CurrentLevel));
}

void LevelComplete::Retry() {
    go(*this, routes::completeRetry());
}

void LevelComplete::Home() {
    go(*this, routes::completeHome());
}

} // namespace sky
