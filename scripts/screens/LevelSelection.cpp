#include "scripts/screens/LevelSelection.h"

#include <algorithm>
#include <string>
#include <utility>

#include "scripts/flow/Routes.h"
#include "scripts/screens/LevelBest.h"

namespace sky {

namespace {
constexpr int kLevels = 20;
constexpr int kPages = 7;
constexpr float kPageWidth = 2000; // the strip's local x is -kPageWidth times (page - 1)

template <int... I>
void addLevelOps(ScriptTypeBuilder<LevelSelection>& type, std::integer_sequence<int, I...>) {
    (type.op("Level" + std::to_string(I + 1), &LevelSelection::Level<I + 1>), ...);
}
} // namespace

const ScriptType& LevelSelection::scriptTypeInfo() {
    static const ScriptType type = [] {
        ScriptTypeBuilder<LevelSelection> b("LevelSelection");
        b.field("BackBtn", &LevelSelection::BackBtn)
            .required()
            .field("SettingsBtn", &LevelSelection::SettingsBtn)
            .required()
            .field("NxtBtn", &LevelSelection::NxtBtn)
            .required()
            .field("PrevBtn", &LevelSelection::PrevBtn)
            .required()
            .field("Locks", &LevelSelection::Locks)
            .required()
            .field("Faces", &LevelSelection::Faces)
            .required()
            .field("Stars", &LevelSelection::Stars)
            .containing({"Earned1", "Earned2", "Earned3"})
            .op("CheckLocks", &LevelSelection::CheckLocks)
            .op("Next", &LevelSelection::Next)
            .op("Prev", &LevelSelection::Prev)
            .op("Back", &LevelSelection::Back)
            .op("Settings", &LevelSelection::Settings);
        addLevelOps(b, std::make_integer_sequence<int, kLevels>{});
        return b.build();
    }();
    return type;
}

void LevelSelection::start() {
    // A fresh device may start level 1 only.
    if (!store().hasKey("TotalLevelsUnlocked")) store().setInt("TotalLevelsUnlocked", 1);
    setActive(PrevBtn, false);
    setActive(NxtBtn, true);
    CheckLocks();
    buttonEntrance(BackBtn, AxisY, -2000, 0.1);
    buttonEntrance(SettingsBtn, AxisY, -2000, 0.6);
}

void LevelSelection::CheckLocks() {
    int64_t unlocked = store().getInt("TotalLevelsUnlocked");
    // Marks are only hidden: one the count does not reach keeps what the scene gives it.
    for (size_t i = 1; i <= Locks.size(); ++i)
        if (int64_t(i) < unlocked) setActive(Locks[i - 1], false);
    // A locked card shows only its padlock: its number would show through on both sides of it.
    if (Faces.size() != Locks.size())
        log("LevelSelection: " + std::to_string(Faces.size()) + " faces for " + std::to_string(Locks.size()) +
            " locks; a card without its face shows its number under the lock");
    for (size_t k = 0; k < std::min(Faces.size(), Locks.size()); ++k)
        setActive(Faces[k], !activeSelf(Locks[k]));
    // Each level's best stars: the row shows once the level has earned one, the earned ones filled.
    for (size_t n = 1; n <= Stars.size(); ++n) {
        int best = storedBest(store(), int(n)).stars;
        setActive(Stars[n - 1], best > 0);
        for (int k = 1; k <= 3; ++k)
            setActive(child(Stars[n - 1], "Earned" + std::to_string(k)), k <= best);
    }
}

void LevelSelection::Next() {
    slide(+1);
}

void LevelSelection::Prev() {
    slide(-1);
}

void LevelSelection::slide(int pages) {
    ObjectId strip = find("Levels");
    if (!strip) {
        log("LevelSelection: no active \"Levels\" strip to slide");
        return;
    }
    Vec3 at = localPosition(strip);
    // Pages are told by exact positions, so a press while the strip slides between two finds none.
    for (int page = 1; page <= kPages; ++page) {
        int to = page + pages;
        if (at.x != -kPageWidth * float(page - 1) || to < 1 || to > kPages) continue;
        MoveTweenDesc move;
        move.target = strip;
        move.axes = AxisX;
        move.values = Vec3(-kPageWidth * float(to - 1), 0, 0);
        move.local = true;
        move.duration = 0.5;
        move.ease = Ease::Linear;
        moveTween(move);
        // The page buttons change only at the two ends, as the slide begins.
        if (page == 1) setActive(PrevBtn, true);
        if (to == 1) setActive(PrevBtn, false);
        if (to == kPages) setActive(NxtBtn, false);
        if (page == kPages) setActive(NxtBtn, true);
        return;
    }
}

void LevelSelection::chooseLevel(int level) {
    // A locked level's button does nothing at all; level 1 is always open.
    if (level > 1 && store().getInt("TotalLevelsUnlocked") < level) return;
    go(*this, routes::levelChosen(level));
}

void LevelSelection::Back() {
    go(*this, routes::levelSelectionBack());
}

void LevelSelection::Settings() {
    go(*this, routes::levelSelectionSettings());
}

} // namespace sky
