#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// Shows the driving bus's speed in whole km/h on its object's text, and an R on `gear` while the bus
// backs up or stands ready to (the brake held at a standstill backs it up: busmotion::reversing).
class Speedometer : public ScriptOf<Speedometer, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId gear; // a text: "R" while reversing, empty otherwise; none shows no gear

    void update() override;

  private:
    int shown_ = -1; // the texts are written only when they change
    int shownReverse_ = -1;
};

} // namespace sky
