#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// A stop's trigger: shows its button while the player's bus stands inside, hides it when the bus leaves.
class BusParkingCheck : public ScriptOf<BusParkingCheck, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId ParkButton;

    void start() override;
    void onTriggerStay(ObjectId other) override;
    void onTriggerExit(ObjectId other) override;
};

} // namespace sky
