#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// Shows the driving bus's speed in whole km/h on its object's text.
class Speedometer : public ScriptOf<Speedometer, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    void update() override;

  private:
    int shown_ = -1; // the text is written only when the number changes
};

} // namespace sky
