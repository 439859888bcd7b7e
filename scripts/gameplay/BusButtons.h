#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The HUD's park and drop buttons: one pair for all six buses, passed on to the bus that is driving.
class BusButtons : public ScriptOf<BusButtons, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    void ParkBtn();
    void DropBtn();

  private:
    class ParkBtnAction* action(const char* op);
};

} // namespace sky
