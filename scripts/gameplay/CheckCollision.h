#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The player's bus's failure rules: traffic cars wear the life bar down, a pedestrian ends the attempt.
class CheckCollision : public ScriptOf<CheckCollision, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr int kFullLife = 100;
    static constexpr int kCrashCost = 10;
    // A pedestrian touched is run over only when the bus goes at them at least this fast (m/s): one who
    // walks into a standing bus is not (pedestrians wait for a standing bus, WaitForBus).
    static constexpr float kRunOverSpeed = 0.25f;

    ObjectId lifeSlider;
    int lifeVal = kFullLife;

    void start() override;
    void onCollisionEnter(ObjectId other) override;
    void onTriggerEnter(ObjectId other) override;
    void onTriggerStay(ObjectId other) override;

  private:
    void judgePedestrian(ObjectId other);
};

} // namespace sky
