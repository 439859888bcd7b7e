#pragma once
#include <algorithm>
#include <cstdint>

namespace sky::levels {

// The game's twenty levels, and the range its progress keys keep to: a stored level number outside it
// (a broken key, or an old store that went on past the last level) plays and shows the nearest level that
// exists, and the unlocked count goes no further than one past the last level, which opens every level.
constexpr int kCount = 20;

inline int played(int64_t storedLevel) {
    return int(std::clamp<int64_t>(storedLevel, 1, kCount));
}
inline int64_t unlockedAfter(int completedLevel) {
    return std::min<int64_t>(int64_t(completedLevel) + 1, kCount + 1);
}

} // namespace sky::levels
