#pragma once
#include "scripts/gameplay/BayFit.h"
#include "scripts/platform/Script.h"

namespace sky {

// A stop's trigger: shows its button while the player's bus stands inside, hides it when the bus leaves.
// With JudgeBay the trigger's box is the bay, and the button shows only while the bus stands parked in
// it (BayFit); meanwhile the Hint (a ParkHint on the HUD) says what is wrong. The bay's outline (Fill,
// Sides, Ends) is drawn on the box's edges, so what the player sees is what is judged.
class BusParkingCheck : public ScriptOf<BusParkingCheck, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    // Trigger reports come every physics step; a bus not reported for this long has left.
    static constexpr double kStayGrace = 0.1;

    ObjectId ParkButton;
    bool JudgeBay = false;
    ObjectId Hint;                        // optional
    ObjectId Fill;                        // the bay's painted area
    std::vector<ObjectId> Sides;          // its two long lines
    std::vector<ObjectId> Ends;           // its two short ones
    static constexpr float kLine = 0.18f; // metres wide, within the bay

    void start() override;
    void onTriggerStay(ObjectId other) override;
    void onTriggerExit(ObjectId other) override;

    // Whether the bus was reported inside just now, and parked in the bay when it is judged.
    bool busParked() const;
    // Makes the bay (while its level is still off) long enough for a bus this long (BayFit).
    void fitTo(float busLength);

  private:
    BayFit judge(ObjectId bus) const;
    void drawOutline() const;
    double lastStay_ = -1e9;
    BayFit fit_ = BayFit::Outside;
};

} // namespace sky
