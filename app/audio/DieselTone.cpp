#include "app/audio/DieselTone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace sky::dsp {
namespace {

// Firing rate of a six-cylinder four-stroke: 30 Hz is a 600 rpm idle, the top is about 2600 rpm.
constexpr float kIdleHz = 30.0f;
constexpr float kSpeedHz = 88.0f;
constexpr float kThrottleHz = 12.0f;
// A heavy engine does not change pitch instantly; this lag also keeps sudden inputs click-free.
constexpr float kSpeedLagSeconds = 0.35f;
constexpr float kThrottleLagSeconds = 0.12f;
constexpr float kStartStopSeconds = 0.25f;
constexpr int kHarmonics = 8;
constexpr int kColourEvery = 32; // samples between updates of the filter and the tilt
constexpr uint32_t kNoiseSeed = 0xD1E5E1u;
// No two cylinders fire quite alike: this unevenness is what makes it a diesel and not a buzzer.
constexpr std::array<float, 6> kCylinderLevels = {1.0f, 0.86f, 0.97f, 0.82f, 1.0f, 0.9f};

} // namespace

DieselTone::DieselTone(int sampleRate)
    : sampleRate_(sampleRate), invRate_(1.0f / static_cast<float>(sampleRate)),
      speedFactor_(decayFactor(kSpeedLagSeconds, sampleRate)),
      throttleFactor_(decayFactor(kThrottleLagSeconds, sampleRate)), rng_(kNoiseSeed) {
    gain_.configure(kStartStopSeconds, sampleRate);
    restartAtIdle();
}

void DieselTone::set(bool on, float speed01, float throttle01) {
    on_ = on;
    speedTarget_ = std::clamp(speed01, 0.0f, 1.0f);
    throttleTarget_ = std::clamp(throttle01, 0.0f, 1.0f);
    gain_.setTarget(on ? 1.0f : 0.0f);
}

void DieselTone::snapToTargets() {
    speed_ = speedTarget_;
    throttle_ = throttleTarget_;
    gain_.jumpTo(on_ ? 1.0f : 0.0f);
    updateColour();
}

void DieselTone::restartAtIdle() {
    speed_ = throttle_ = 0.0f;
    phase_ = 0.0f;
    jitter_ = firingLevel_ = 1.0f;
    cylinder_ = 0;
    age_ = 0;
    // Everything restarts from fixed values, so a restart sounds the same however audio was chunked.
    rng_ = Rng(kNoiseSeed);
    body_.reset();
    clatter_.reset();
    clatter_.setMode(Svf::Mode::Band);
    clatter_.setCutoff(1900.0f, 1.3f, sampleRate_);
    updateColour();
}

void DieselTone::updateColour() {
    // Opening the throttle opens up the exhaust bark; speed alone brightens it a little. The tilt sets
    // how pulse-like the harmonic stack is; dividing by its energy leaves loudness to `level` alone.
    body_.setCutoff(210.0f + 480.0f * speed_ + 900.0f * throttle_, 0.9f, sampleRate_);
    tilt_ = 0.55f + 0.25f * throttle_ + 0.1f * speed_;
    const float energy = (1.0f - std::pow(tilt_, 2.0f * kHarmonics)) / (1.0f - tilt_ * tilt_);
    toneNorm_ = 1.0f / std::sqrt(energy);
}

float DieselTone::sample() {
    speed_ = approach(speed_, speedTarget_, speedFactor_);
    throttle_ = approach(throttle_, throttleTarget_, throttleFactor_);
    const float gain = gain_.next();
    if (age_ == 0) updateColour();
    age_ = (age_ + 1) % kColourEvery;

    const float firingHz = (kIdleHz + kSpeedHz * speed_ + kThrottleHz * throttle_) * jitter_;
    phase_ += firingHz * invRate_;
    if (phase_ >= 1.0f) {
        // A new combustion stroke: at phase 0 every harmonic is at zero, so its level may change here.
        phase_ -= 1.0f;
        cylinder_ = (cylinder_ + 1) % static_cast<int>(kCylinderLevels.size());
        firingLevel_ = kCylinderLevels[static_cast<std::size_t>(cylinder_)];
        jitter_ = 1.0f + 0.015f * rng_.next();
    }

    // Harmonic stack by the Chebyshev recurrence.
    const float theta = kTwoPi * phase_;
    const float twoCos = 2.0f * std::cos(theta);
    float prev = 0.0f, cur = std::sin(theta), amp = 1.0f, tone = 0.0f;
    for (int k = 0; k < kHarmonics; ++k) {
        tone += amp * cur;
        const float nxt = twoCos * cur - prev;
        prev = cur;
        cur = nxt;
        amp *= tilt_;
    }
    tone *= firingLevel_ * toneNorm_;

    // Injector clatter: a short band of noise right after each firing.
    const float burst = phase_ < 0.12f ? (1.0f - phase_ / 0.12f) : 0.0f;
    const float clatter = clatter_.process(rng_.next()) * burst * burst * (0.25f + 0.45f * throttle_);

    const float level = 0.12f + 0.05f * speed_ + 0.05f * throttle_;
    return (body_.process(tone) + clatter) * level * gain;
}

void DieselTone::render(float* mono, int frames) {
    if (silent()) {
        restartAtIdle();
        return;
    }
    for (int i = 0; i < frames; ++i)
        mono[i] += sample();
}

} // namespace sky::dsp
