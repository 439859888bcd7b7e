#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// Beside a pedestrian's CarDriving: the pedestrian looks a step ahead, and a bus standing or creeping in
// its way makes it stop and wait (its walk switched off) until the bus has gone. A bus driving at it is
// not waited for: that one is the driver's to avoid (CheckCollision).
class WaitForBus : public ScriptOf<WaitForBus, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr float kLookAhead = 1.0f;   // metres from its centre: its body is 0.4 m
    static constexpr float kHalfWidth = 0.45f;  // the rays to either side of its centre
    static constexpr float kEyeHeight = 1.0f;   // above its feet: a bus's body starts 0.45 m up
    static constexpr float kStandingKmh = 3.0f; // a bus slower than this is waited for

    void start() override;
    void update() override;

    bool waiting() const { return waiting_; }

  private:
    ObjectId busInTheWay() const;
    bool waiting_ = false;
};

} // namespace sky
