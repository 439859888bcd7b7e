/*
 * Keeps the keyboard's and the pad's values apart, so that updating one never disturbs the other,
 * and joins them with the on-screen controls' input only in mergeInto.
 */
#include "app/KeyboardDrive.h"

#include <algorithm>
#include <cmath>

namespace sky {

void KeyboardDrive::update(const Keys& k, float dt, float speed01) {
    float target = float(k.right) - float(k.left);
    // At full speed the rate is 3 * 0.4 = 1.2 per second, so full lock takes about 0.83 s.
    float rate = kSteerRate * (1.0f - 0.6f * std::clamp(speed01, 0.0f, 1.0f));
    // Target 0 also means left and right held together; the wheel then recentres at 4.5 per second
    // whatever the speed.
    float step = (target == 0 ? kSteerRate * 1.5f : rate) * dt;
    keySteer_ = keySteer_ < target ? std::min(target, keySteer_ + step) : std::max(target, keySteer_ - step);
    keyThrottle_ = k.up ? 1.0f : 0.0f;
    keyBrake_ = (k.down || k.brake) ? 1.0f : 0.0f;
    horn_ = k.horn;
}

void KeyboardDrive::setPad(float stickX, float throttle, float brake) {
    float mag = std::abs(stickX);
    // Rescale past the dead zone so the stick still reaches full lock.
    padSteer_ =
        mag < kStickDeadZone ? 0.0f : std::copysign((mag - kStickDeadZone) / (1 - kStickDeadZone), stickX);
    padSteer_ = std::clamp(padSteer_, -1.0f, 1.0f);
    padThrottle_ = std::clamp(throttle, 0.0f, 1.0f);
    padBrake_ = std::clamp(brake, 0.0f, 1.0f);
}

void KeyboardDrive::mergeInto(DriveInput& io) const {
    // Steering adds up, so opposite devices cancel out, while the strongest pedal wins.
    io.steer = std::clamp(io.steer + keySteer_ + padSteer_, -1.0f, 1.0f);
    io.throttle = std::max({io.throttle, keyThrottle_, padThrottle_});
    io.brake = std::max({io.brake, keyBrake_, padBrake_});
    io.horn = io.horn || horn_;
}

} // namespace sky
