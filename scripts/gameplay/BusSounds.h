#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The driven bus's sounds besides its engine: the air brake's hiss once when it comes to a stand after
// moving, and the reversing beeper while it backs up or stands ready to (busmotion::reversing).
class BusSounds : public ScriptOf<BusSounds, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr float kMovedKmh = 5; // a bus that went this fast has moved, and hisses when it stands
    static constexpr double kBeepEvery = 0.9; // seconds from one beep's start to the next

    void update() override;

  private:
    ObjectId bus_;
    bool moved_ = false;
    double nextBeep_ = -1; // game time of the next beep while reversing; below 0 while not
};

} // namespace sky
