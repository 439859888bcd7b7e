#pragma once
// Small building blocks of the game's synthesizer: noise, ramps, a filter, an envelope and one voice.
// Everything here runs per sample, allocates nothing and depends only on its inputs, so the same calls
// give the same samples on every run.
#include <array>
#include <cstddef>
#include <cstdint>

namespace sky::dsp {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 2.0f * kPi;

// Seconds to whole frames, at least `minFrames`.
int toFrames(float seconds, int sampleRate, int minFrames = 0);
// Per-sample factor of an exponential decay with time constant `seconds` (0 means instant).
float decayFactor(float seconds, int sampleRate);
float midiToHz(float midiNote);

// One step of an exponential glide toward `target`. Lands exactly on it once the rest is inaudible,
// so a value settling on 0 never lingers in slow denormal arithmetic.
inline float approach(float value, float target, float factor) {
    const float next = target + (value - target) * factor;
    return (next - target < 1e-7f && target - next < 1e-7f) ? target : next;
}

// White noise in [-1, 1) from xorshift32: fast, and the same on every platform.
class Rng {
  public:
    explicit Rng(uint32_t seed = 0x9E3779B9u) : state_(seed != 0 ? seed : 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(static_cast<int32_t>(state_)) * (1.0f / 2147483648.0f);
    }

  private:
    uint32_t state_;
};

// Mixes a few integers into a well-spread noise seed.
uint32_t hashSeed(uint32_t a, uint32_t b);

// A gain that travels in a straight line to its target, `fullScaleSeconds` for a change of 1.0, and then
// sits exactly on it: volume switches never step (no click) and a target of 0 gives exact silence.
class Ramp {
  public:
    void configure(float fullScaleSeconds, int sampleRate);
    void setTarget(float target);
    void jumpTo(float value);
    float next();
    float value() const { return value_; }
    float target() const { return target_; }
    bool settled() const { return left_ == 0; }

  private:
    float value_ = 0.0f;
    float start_ = 0.0f;
    float target_ = 0.0f;
    int fullScaleFrames_ = 1;
    int total_ = 0;
    int left_ = 0;
};

// Topology-preserving state-variable filter: stays stable while its cutoff moves every sample.
class Svf {
  public:
    enum class Mode : uint8_t { Low, Band, High };
    void setMode(Mode mode) { mode_ = mode; }
    void setCutoff(float hz, float q, int sampleRate);
    void reset() { ic1_ = ic2_ = 0.0f; }
    float process(float x);

  private:
    Mode mode_ = Mode::Low;
    float k_ = 1.4f;
    float a1_ = 1.0f, a2_ = 0.0f, a3_ = 0.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
};

// Keeps the final mix at or below kCeiling, so a pile of crashes squashes instead of clipping. It looks
// kLookaheadSeconds ahead: the gain glides down before a loud peak arrives and lets go slowly after it,
// so the waveform is never flattened. A mix that stays under the ceiling comes out unchanged, only
// later by latencyFrames().
class Limiter {
  public:
    static constexpr float kCeiling = 0.89f; // about -1 dB of full scale
    static constexpr float kLookaheadSeconds = 0.0015f;
    static constexpr float kReleaseSeconds = 0.15f;

    void configure(int sampleRate);
    void process(float& left, float& right);
    int latencyFrames() const { return lookahead_; }
    float gain() const { return 1.0f - cut_; } // applied to the sample that came out last

  private:
    static constexpr int kMaxLookahead = 256;

    int lookahead_ = 1;
    int at_ = 0;
    float release_ = 0.0f;
    float cut_ = 0.0f; // 1 - the gain: near 0 a float keeps more precision than near 1
    std::array<float, kMaxLookahead> left_{}, right_{}; // the delay line
    std::array<float, kMaxLookahead + 1> need_{};       // the gain each sample in the window asks for
    std::array<float, kMaxLookahead> least_{};          // the lowest of need_ at each of the last steps
};

// Attack/decay/sustain while the gate is held, then a release that lands exactly on 0.
struct EnvShape {
    float attack = 0.005f; // seconds, linear rise
    float decay = 0.2f;    // seconds, time constant of the fall to sustain
    float sustain = 0.0f;  // level 0..1
    float release = 0.05f; // seconds, smooth fall to exactly 0
};

class Envelope {
  public:
    void start(const EnvShape& shape, int gateFrames, int sampleRate);
    float next();
    bool done() const { return age_ >= gate_ && releaseAge_ >= releaseFrames_; }
    float level() const { return level_; }
    // Frames from start to the final zero sample.
    int lengthFrames() const { return gate_ + releaseFrames_; }

  private:
    float level_ = 0.0f;
    float attackStep_ = 1.0f;
    float decayFactor_ = 0.0f;
    float sustain_ = 0.0f;
    float releaseFrom_ = 0.0f;
    int gate_ = 0;
    int age_ = 0;
    int releaseFrames_ = 1;
    int releaseAge_ = 0;
    bool attacking_ = true;
};

// The recipe of one sound: an oscillator (two-operator FM, a stack of harmonics, or noise), an optional
// filter, an envelope and a place in the stereo field. Times are in seconds so recipes do not depend on
// the sample rate.
struct VoiceRecipe {
    enum class Source : uint8_t { Fm, Harmonics, Noise };
    enum class Filter : uint8_t { None, Low, Band, High };

    Source source = Source::Fm;
    float freq = 440.0f;     // Hz at the start
    float glideTo = 0.0f;    // Hz the pitch slides to (0: no slide)
    float glideTime = 0.05f; // time constant of the slide
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f; // fraction of the pitch

    float modRatio = 1.0f; // FM: modulator frequency / carrier frequency
    float modIndex = 0.0f; // FM: brightness at the start...
    float modIndexEnd = 0.0f;
    float modDecay = 0.1f; // ...falling to modIndexEnd with this time constant

    int harmonics = 1;    // Harmonics: how many
    float rolloff = 0.5f; // Harmonics: level of harmonic k is rolloff^(k-1)

    Filter filter = Filter::None;
    float cutoff = 1000.0f;
    float cutoffTo = 0.0f; // Hz the cutoff sweeps to (0: fixed)
    float cutoffTime = 0.1f;
    float q = 0.707f;

    EnvShape env;
    float gate = 0.1f;  // seconds the note is held before its release
    float delay = 0.0f; // seconds of silence before it starts
    float gain = 0.2f;
    float pan = 0.0f;      // -1 left .. 1 right
    float echoSend = 0.0f; // share sent to the music echo
};

// The voices that one musical step or one effect starts, in a fixed-size list (no allocation).
struct RecipeList {
    static constexpr int kCapacity = 24;
    std::array<VoiceRecipe, kCapacity> items{};
    int count = 0;
    void add(const VoiceRecipe& recipe) {
        if (count < kCapacity) items[static_cast<std::size_t>(count++)] = recipe;
    }
};

// Frames from start() to the voice's final zero sample.
int voiceLengthFrames(const VoiceRecipe& recipe, int sampleRate);

// One playing sound. render() adds into the given buses and stops by itself after its release.
class Voice {
  public:
    void start(const VoiceRecipe& recipe, int sampleRate, uint32_t seed);
    // `send` may be null: then the echo share is dropped.
    void render(float* left, float* right, float* send, int frames);
    bool active() const { return active_; }
    float loudness() const { return env_.level() * recipe_.gain; }
    void stop() { active_ = false; }

  private:
    void startHarmonics();
    void startFilter();
    float source();
    float filter(float x);
    float harmonicStack(float theta) const;

    VoiceRecipe recipe_;
    Envelope env_;
    Svf svf_;
    Rng rng_;
    int sampleRate_ = 48000;
    int delay_ = 0;
    int harmonics_ = 1;
    float harmonicNorm_ = 1.0f;
    float invRate_ = 1.0f / 48000.0f;
    float freq_ = 440.0f;
    float glideFactor_ = 1.0f;
    float phase_ = 0.0f;
    float modPhase_ = 0.0f;
    float vibPhase_ = 0.0f;
    float index_ = 0.0f;
    float indexFactor_ = 0.0f;
    float cutoff_ = 1000.0f;
    float cutoffFactor_ = 1.0f;
    float panLeft_ = 0.707f;
    float panRight_ = 0.707f;
    bool sweeping_ = false;
    bool active_ = false;
};

} // namespace sky::dsp
