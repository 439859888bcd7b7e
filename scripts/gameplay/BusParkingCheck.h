#pragma once
#include "scripts/gameplay/BayFit.h"
#include "scripts/platform/Script.h"

namespace sky {

// A stop's trigger: shows its button while the player's bus stands inside, hides it when the bus leaves.
// With JudgeBay the trigger's box is the bay, and the button shows only while the bus stands parked in
// it (BayFit); meanwhile the Hint (a ParkHint on the HUD) says what is wrong.
class BusParkingCheck : public ScriptOf<BusParkingCheck, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    // Trigger reports come every physics step; a bus not reported for this long has left.
    static constexpr double kStayGrace = 0.1;

    ObjectId ParkButton;
    bool JudgeBay = false;
    ObjectId Hint; // optional

    void start() override;
    void onTriggerStay(ObjectId other) override;
    void onTriggerExit(ObjectId other) override;

    // Whether the bus was reported inside just now, and parked in the bay when it is judged.
    bool busParked() const;

  private:
    BayFit judge(ObjectId bus) const;
    double lastStay_ = -1e9;
    BayFit fit_ = BayFit::Outside;
};

} // namespace sky
