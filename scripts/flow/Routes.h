#pragma once
#include <string>

#include "scripts/flow/LevelNumbers.h"
#include "scripts/flow/Navigation.h"

namespace sky::routes {

// Every way of leaving a screen, one function per row of the game's navigation table. Screens call
// go(*this, routes::...()) from the operation that leaves.
using Via = Route::Via;

inline Route startupToMenu() {
    return {"", "", {}, Via::Direct, "Menu"};
}
inline Route menuPlay() {
    return {"menu", "", {}, Via::Loading1, "LevelSelection"};
}
inline Route menuSettings() {
    return {"menu", "", {}, Via::Loading1, "Settings"};
}
inline Route settingsHome() {
    return {"menu", "", {}, Via::Loading1, "Menu"};
}
inline Route levelSelectionBack() {
    return {"levelselection", "", {}, Via::Loading1, "Menu"};
}
inline Route levelSelectionSettings() {
    return {"levelselection", "", {}, Via::Loading1, "Settings"};
}
// Only for a level that may be started (level 1, or up to TotalLevelsUnlocked); the screen checks.
inline Route levelChosen(int level) {
    return {"levelselection", "CurrentLevel", int64_t(level), Via::Loading1, "BusSelection"};
}
inline Route busSelectionPlay() {
    return {"busselection", "", {}, Via::Loading, "MainGameScene"};
}
inline Route busSelectionBack() {
    return {"", "", {}, Via::Loading1, "LevelSelection"};
}
inline Route timeUp() {
    return {"", "FailedReason", std::string("TIME UP..."), Via::Direct, "LevelFail"};
}
inline Route killedHuman() {
    return {"", "FailedReason", std::string("You killed humans!! Drive Carefully..."), Via::Direct,
            "LevelFail"};
}
inline Route crashedOut() {
    return {"", "FailedReason", std::string("You crashed vehicles too many times..."), Via::Direct,
            "LevelFail"};
}
inline Route levelComplete() {
    return {"", "", {}, Via::Direct, "LevelComplete"};
}
inline Route pauseRetry(const std::string& activeScene) {
    return {"", "", {}, Via::Loading, activeScene};
}
inline Route pauseHome() {
    return {"", "", {}, Via::Loading, "Menu"};
}
// After the last level there is no next one: Next leads back to level selection and stores nothing.
inline Route completeNext(int completedLevel) {
    if (completedLevel >= levels::kCount) return {"levelcomplete", "", {}, Via::Loading1, "LevelSelection"};
    return {"levelcomplete", "CurrentLevel", int64_t(completedLevel) + 1, Via::Loading1, "BusSelection"};
}
inline Route completeRetry() {
    return {"levelcomplete", "", {}, Via::Loading, "MainGameScene"};
}
inline Route completeHome() {
    return {"levelcomplete", "", {}, Via::Loading1, "Menu"};
}
inline Route failRetry() {
    return {"levelcomplete", "", {}, Via::Loading, "MainGameScene"};
}
inline Route failHome() {
    return {"levelcomplete", "", {}, Via::Loading1, "Menu"};
}

} // namespace sky::routes
