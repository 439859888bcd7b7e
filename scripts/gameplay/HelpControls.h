#pragma once
#include <string>

#include "scripts/platform/Script.h"

namespace sky {

// The help page's lines on the controls: the touch controls on a phone, the keys on a desktop, the pad's
// buttons with a gamepad, whichever the player used last, changing as they change.
class HelpControls : public ScriptOf<HelpControls, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId Label;
    std::string Touch, Keys, Pad;

    void start() override;
    void update() override;

  private:
    const std::string* shown_ = nullptr;
};

} // namespace sky
