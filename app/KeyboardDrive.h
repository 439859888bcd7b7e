#pragma once
#include "engine/ui/DriveInput.h"

namespace sky {

// Keyboard and gamepad driving: keys ramp the steering (slower as the bus goes faster), the stick sets
// it directly past a dead zone, triggers and keys give throttle and brake.
class KeyboardDrive {
  public:
    static constexpr float kSteerRate = 3.0f; // full lock in a third of a second at a standstill
    static constexpr float kStickDeadZone = 0.15f;

    struct Keys {
        bool left = false, right = false, up = false, down = false, brake = false, horn = false;
    };
    // `speed01` slows the keyboard's steering as the bus goes faster.
    void update(const Keys& keys, float dt, float speed01);
    // A stick from -1 to 1 and triggers from 0 to 1.
    void setPad(float stickX, float throttle, float brake);
    // Merges this device's input into what the on-screen controls produced.
    void mergeInto(DriveInput& inout) const;

    float keySteer() const { return keySteer_; }

  private:
    float keySteer_ = 0, keyThrottle_ = 0, keyBrake_ = 0;
    bool horn_ = false;
    float padSteer_ = 0, padThrottle_ = 0, padBrake_ = 0;
};

} // namespace sky
