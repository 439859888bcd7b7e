#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The player's bus's failure rules: traffic cars wear the life bar down, a pedestrian ends the attempt.
class CheckCollision : public ScriptOf<CheckCollision, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr int kFullLife = 100;
    static constexpr int kCrashCost = 10;

    ObjectId lifeSlider;
    int lifeVal = kFullLife;

    void start() override;
    void onCollisionEnter(ObjectId other) override;
    void onTriggerEnter(ObjectId other) override;
};

} // namespace sky
