#pragma once

namespace sky {

// Game time in seconds. A frame advances it by the frame's real duration times the time scale;
// scale 0 stops everything that runs on game time (steps, tweens, physics, per-frame motion).
struct Clock {
    double time = 0;      // game time since the engine started
    double deltaTime = 0; // game time of the current frame
    double realDelta = 0; // real duration of the current frame
    double timeScale = 1;
    unsigned long long frame = 0;

    void advance(double realSeconds) {
        realDelta = realSeconds < 0 ? 0 : realSeconds;
        deltaTime = realDelta * timeScale;
        time += deltaTime;
        ++frame;
    }
};

} // namespace sky
