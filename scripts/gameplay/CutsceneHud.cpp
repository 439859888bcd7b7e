#include "scripts/gameplay/CutsceneHud.h"

#include "scripts/gameplay/LevelInPlay.h"
#include "scripts/gameplay/ParkBtnAction.h"

namespace sky {

const ScriptType& CutsceneHud::scriptTypeInfo() {
    static const ScriptType type =
        ScriptTypeBuilder<CutsceneHud>("CutsceneHud").field("Hide", &CutsceneHud::Hide).build();
    return type;
}

// The cutscene cameras are the bus's: the boarding's and the departure's.
bool CutsceneHud::cutscene() const {
    const ParkBtnAction* action = resolve(ScriptHandle<ParkBtnAction>{LevelInPlay::of(slots()).bus});
    if (!action) return false;
    return activeInHierarchy(action->ParkCamera) || activeInHierarchy(action->FlightCam);
}

// After the movement, so a camera the scripts switched this frame is judged before the frame is drawn.
void CutsceneHud::lateUpdate() {
    bool on = cutscene();
    if (on == hidden_) return;
    hidden_ = on;
    if (on) {
        // What each item was, so that one its own script keeps off (the park button) stays off.
        wasOn_.assign(Hide.size(), false);
        for (size_t i = 0; i < Hide.size(); ++i) {
            if (!isValid(Hide[i])) continue;
            wasOn_[i] = activeSelf(Hide[i]);
            setActive(Hide[i], false);
        }
        return;
    }
    for (size_t i = 0; i < Hide.size() && i < wasOn_.size(); ++i)
        if (isValid(Hide[i]) && wasOn_[i]) setActive(Hide[i], true);
}

} // namespace sky
