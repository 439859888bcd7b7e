#pragma once

namespace sky {

// How the on-screen driving controls steer: a steering wheel, or left and right arrow buttons. One global
// mode, kept across scenes.
enum class ControlMode { SteeringWheel, Arrows };

// What the player asks of the bus this frame, from every device together. The vehicle reads it; the
// devices (keyboard, gamepad, the on-screen controls) write it.
struct DriveInput {
    float steer = 0;    // -1 full left to 1 full right
    float throttle = 0; // 0 to 1
    float brake = 0;    // 0 to 1; held at a standstill it backs the bus up (reverse)
    bool horn = false;
};

} // namespace sky
