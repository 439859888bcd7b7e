#include "scripts/screens/LevelComplete.h"

#include "scripts/flow/Routes.h"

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
    buttonEntrance(Nextbtn, AxisX, 2000, 0.1);
    buttonEntrance(Retrybtn, AxisX, 2000, 0.6);
    buttonEntrance(Homebtn, AxisX, 2000, 1.6);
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
