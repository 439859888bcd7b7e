#include "scripts/screens/LevelBest.h"

#include <cstdio>

namespace sky {

namespace {
constexpr int kMostStars = 3;
constexpr int64_t kLongestTime = 99 * 60 + 59; // what m:ss can show in the box

std::string starsKey(int level) {
    return "BestStars" + std::to_string(level);
}
std::string timeKey(int level) {
    return "BestTime" + std::to_string(level);
}
} // namespace

LevelBest storedBest(const ProgressStore& progress, int level) {
    LevelBest best;
    int64_t stars = progress.getInt(starsKey(level));
    if (stars >= 0 && stars <= kMostStars) best.stars = int(stars);
    int64_t seconds = progress.getInt(timeKey(level));
    if (seconds > 0 && seconds <= kLongestTime) best.seconds = int(seconds);
    return best;
}

LevelBest recordBest(ProgressStore& progress, int level, int stars, int seconds) {
    LevelBest best = storedBest(progress, level);
    // A write the store refuses now is kept by it and tried again, so the best shown is the new one.
    if (stars > best.stars && stars <= kMostStars) {
        progress.setInt(starsKey(level), stars);
        best.stars = stars;
    }
    // A run under a second (none can be) is no time to keep: 0 reads as none.
    if (seconds > 0 && seconds <= kLongestTime && (best.seconds == 0 || seconds < best.seconds)) {
        progress.setInt(timeKey(level), seconds);
        best.seconds = seconds;
    }
    return best;
}

std::string clockTime(int seconds) {
    if (seconds < 0) seconds = 0;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%d:%02d", seconds / 60, seconds % 60);
    return shown;
}

std::string describeBest(const LevelBest& best) {
    if (best.stars == 0 && best.seconds == 0) return "NO BEST YET";
    std::string text = "BEST " + std::to_string(best.stars) + (best.stars == 1 ? " STAR" : " STARS");
    if (best.seconds > 0) text += "   " + clockTime(best.seconds);
    return text;
}

} // namespace sky
