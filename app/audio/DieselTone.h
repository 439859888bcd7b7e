#pragma once
// The bus's engine: a low six-cylinder diesel rumble whose firing rate follows the road speed and whose
// bark and loudness follow the throttle.
#include "app/audio/Dsp.h"

namespace sky::dsp {

class DieselTone {
  public:
    explicit DieselTone(int sampleRate);

    // Targets; the sound glides toward them so sudden inputs never click.
    void set(bool on, float speed01, float throttle01);
    // Takes the targets at once; only for before the first sample has been heard.
    void snapToTargets();
    // Adds the engine into a mono bus.
    void render(float* mono, int frames);
    // Off and fully faded out: contributes exact zeros.
    bool silent() const { return !on_ && gain_.settled() && gain_.value() == 0.0f; }

  private:
    float sample();
    void updateColour();
    void restartAtIdle();

    int sampleRate_;
    float invRate_;
    bool on_ = false;
    float speedTarget_ = 0.0f, throttleTarget_ = 0.0f;
    float speed_ = 0.0f, throttle_ = 0.0f;
    float speedFactor_, throttleFactor_;
    Ramp gain_;
    Rng rng_;
    Svf body_;
    Svf clatter_;
    float phase_ = 0.0f;
    float jitter_ = 1.0f;
    float firingLevel_ = 1.0f;
    float tilt_ = 0.55f;
    float toneNorm_ = 1.0f;
    int cylinder_ = 0;
    int age_ = 0;
};

} // namespace sky::dsp
