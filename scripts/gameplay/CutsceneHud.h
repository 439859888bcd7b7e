#pragma once
#include <vector>

#include "scripts/platform/Script.h"

namespace sky {

// On the HUD: the driving HUD (the controls, the timer, the map...) goes while a cutscene camera has the
// view (the bus's park camera at the boarding, the aircraft's camera at the departure) and comes back
// as it was after it.
class CutsceneHud : public ScriptOf<CutsceneHud, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    std::vector<ObjectId> Hide; // the HUD's items that make up the driving HUD

    void lateUpdate() override;
    bool hidden() const { return hidden_; }

  private:
    bool cutscene() const;
    bool hidden_ = false;
    std::vector<bool> wasOn_; // each item's own switch when it was hidden
};

} // namespace sky
