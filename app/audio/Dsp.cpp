#include "app/audio/Dsp.h"

#include <algorithm>
#include <cmath>

namespace sky::dsp {

int toFrames(float seconds, int sampleRate, int minFrames) {
    const long frames = std::lround(static_cast<double>(seconds) * sampleRate);
    return std::max(minFrames, static_cast<int>(frames));
}

float decayFactor(float seconds, int sampleRate) {
    if (seconds <= 0.0f) return 0.0f;
    return static_cast<float>(std::exp(-1.0 / (static_cast<double>(seconds) * sampleRate)));
}

float midiToHz(float midiNote) {
    return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f);
}

uint32_t hashSeed(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h != 0 ? h : 1u;
}

// ---- Ramp ----

void Ramp::configure(float fullScaleSeconds, int sampleRate) {
    fullScaleFrames_ = toFrames(fullScaleSeconds, sampleRate, 1);
}

void Ramp::setTarget(float target) {
    if (target == target_) return;
    start_ = value_;
    target_ = target;
    // The slope is fixed, so a small change is quick and a full swing takes the full time.
    total_ = std::max(1, static_cast<int>(std::ceil(std::fabs(target_ - start_) * fullScaleFrames_)));
    left_ = total_;
}

void Ramp::jumpTo(float value) {
    value_ = start_ = target_ = value;
    total_ = left_ = 0;
}

float Ramp::next() {
    if (left_ > 0) {
        --left_;
        // Computed from the frame count rather than accumulated, so the last step lands exactly.
        const float t = static_cast<float>(total_ - left_) / static_cast<float>(total_);
        value_ = left_ == 0 ? target_ : start_ + (target_ - start_) * t;
    }
    return value_;
}

// ---- Limiter ----

void Limiter::configure(int sampleRate) {
    lookahead_ = std::clamp(toFrames(kLookaheadSeconds, sampleRate, 1), 1, kMaxLookahead);
    release_ = decayFactor(kReleaseSeconds, sampleRate);
    cut_ = 0.0f;
    at_ = 0;
    left_.fill(0.0f);
    right_.fill(0.0f);
    need_.fill(1.0f);
    least_.fill(1.0f);
}

// The sample leaving the delay line entered `lookahead_` steps ago. Each step's `least` is the lowest
// gain asked for by the lookahead_ + 1 newest samples, so every one of the last lookahead_ values of it
// covers the leaving sample; their average is a ramp that already sits at or below what that sample
// needs when it leaves. The slow release only ever holds the gain lower.
void Limiter::process(float& left, float& right) {
    const float peak = std::max(std::fabs(left), std::fabs(right));
    const std::size_t n = static_cast<std::size_t>(lookahead_);
    const std::size_t at = static_cast<std::size_t>(at_);
    need_[at % (n + 1)] = peak > kCeiling ? kCeiling / peak : 1.0f;
    float least = 1.0f;
    for (std::size_t i = 0; i <= n; ++i)
        least = std::min(least, need_[i]);
    least_[at % n] = least;
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
        sum += least_[i];
    // As cuts: a gain gliding back up to 1 in small float steps would stall just short of it.
    const float rampCut = 1.0f - std::min(1.0f, sum / static_cast<float>(n));
    cut_ = rampCut > cut_ ? rampCut : approach(cut_, rampCut, release_);
    const float gain = 1.0f - cut_;

    const std::size_t out = at % n;
    const float delayedLeft = left_[out], delayedRight = right_[out];
    left_[out] = left;
    right_[out] = right;
    at_ = (at_ + 1) % static_cast<int>(n * (n + 1)); // a common multiple of both ring sizes
    // The average of floats may land a hair over its exact value; the ceiling holds regardless.
    left = std::clamp(delayedLeft * gain, -kCeiling, kCeiling);
    right = std::clamp(delayedRight * gain, -kCeiling, kCeiling);
}

// ---- Svf ----

void Svf::setCutoff(float hz, float q, int sampleRate) {
    const float nyquistSafe = 0.45f * static_cast<float>(sampleRate);
    const float fc = std::clamp(hz, 10.0f, nyquistSafe);
    const float g = std::tan(kPi * fc / static_cast<float>(sampleRate));
    k_ = 1.0f / std::max(q, 0.1f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

float Svf::process(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    switch (mode_) {
    case Mode::Low:
        return v2;
    case Mode::Band:
        return v1;
    case Mode::High:
        return x - k_ * v1 - v2;
    }
    return v2;
}

// ---- Envelope ----

void Envelope::start(const EnvShape& shape, int gateFrames, int sampleRate) {
    attackStep_ = 1.0f / static_cast<float>(toFrames(shape.attack, sampleRate, 1));
    decayFactor_ = decayFactor(shape.decay, sampleRate);
    sustain_ = std::clamp(shape.sustain, 0.0f, 1.0f);
    gate_ = std::max(1, gateFrames);
    releaseFrames_ = toFrames(shape.release, sampleRate, 1);
    level_ = releaseFrom_ = 0.0f;
    age_ = releaseAge_ = 0;
    attacking_ = true;
}

float Envelope::next() {
    if (age_ < gate_) {
        if (attacking_) {
            level_ += attackStep_;
            if (level_ >= 1.0f) {
                level_ = 1.0f;
                attacking_ = false;
            }
        } else {
            level_ = sustain_ + (level_ - sustain_) * decayFactor_;
        }
        if (++age_ == gate_) releaseFrom_ = level_;
        return level_;
    }
    if (releaseAge_ < releaseFrames_) ++releaseAge_;
    // A squared fall sounds natural and its last sample is exactly 0.
    const float x = 1.0f - static_cast<float>(releaseAge_) / static_cast<float>(releaseFrames_);
    level_ = releaseFrom_ * x * x;
    return level_;
}

// ---- Voice ----

int voiceLengthFrames(const VoiceRecipe& recipe, int sampleRate) {
    return toFrames(recipe.delay, sampleRate) + toFrames(recipe.gate, sampleRate, 1) +
           toFrames(recipe.env.release, sampleRate, 1);
}

void Voice::start(const VoiceRecipe& recipe, int sampleRate, uint32_t seed) {
    recipe_ = recipe;
    sampleRate_ = sampleRate;
    invRate_ = 1.0f / static_cast<float>(sampleRate);
    delay_ = toFrames(recipe.delay, sampleRate);
    env_.start(recipe.env, toFrames(recipe.gate, sampleRate, 1), sampleRate);
    rng_ = Rng(seed);
    freq_ = recipe.freq;
    glideFactor_ = recipe.glideTo > 0.0f ? decayFactor(recipe.glideTime, sampleRate) : 1.0f;
    phase_ = modPhase_ = vibPhase_ = 0.0f;
    index_ = recipe.modIndex;
    indexFactor_ = decayFactor(recipe.modDecay, sampleRate);
    startHarmonics();
    startFilter();
    // Equal-power panning keeps a sound equally loud wherever it sits.
    const float angle = (std::clamp(recipe.pan, -1.0f, 1.0f) + 1.0f) * 0.25f * kPi;
    panLeft_ = std::cos(angle);
    panRight_ = std::sin(angle);
    active_ = true;
}

void Voice::startHarmonics() {
    // Harmonics above the Nyquist limit would fold back as harsh tones: leave them out.
    const float top = std::max(recipe_.freq, recipe_.glideTo) * (1.0f + recipe_.vibratoDepth);
    const int fitting = static_cast<int>(0.45f * static_cast<float>(sampleRate_) / std::max(top, 1.0f));
    harmonics_ = std::clamp(std::min(recipe_.harmonics, fitting), 1, 32);
    float sumSquares = 0.0f;
    for (int k = 0; k < harmonics_; ++k)
        sumSquares += std::pow(recipe_.rolloff, 2.0f * static_cast<float>(k));
    harmonicNorm_ = 1.0f / std::sqrt(sumSquares);
}

void Voice::startFilter() {
    cutoff_ = recipe_.cutoff;
    sweeping_ = recipe_.filter != VoiceRecipe::Filter::None && recipe_.cutoffTo > 0.0f;
    cutoffFactor_ = sweeping_ ? decayFactor(recipe_.cutoffTime, sampleRate_) : 1.0f;
    svf_.reset();
    switch (recipe_.filter) {
    case VoiceRecipe::Filter::Band:
        svf_.setMode(Svf::Mode::Band);
        break;
    case VoiceRecipe::Filter::High:
        svf_.setMode(Svf::Mode::High);
        break;
    default:
        svf_.setMode(Svf::Mode::Low);
        break;
    }
    svf_.setCutoff(cutoff_, recipe_.q, sampleRate_);
}

float Voice::harmonicStack(float theta) const {
    // sin(k*theta) by the Chebyshev recurrence: one sin and one cos for the whole stack.
    const float twoCos = 2.0f * std::cos(theta);
    float prev = 0.0f;
    float cur = std::sin(theta);
    float amp = 1.0f;
    float sum = 0.0f;
    for (int k = 1; k <= harmonics_; ++k) {
        sum += amp * cur;
        const float nxt = twoCos * cur - prev;
        prev = cur;
        cur = nxt;
        amp *= recipe_.rolloff;
    }
    return sum * harmonicNorm_;
}

float Voice::source() {
    if (recipe_.glideTo > 0.0f) freq_ = approach(freq_, recipe_.glideTo, glideFactor_);
    float f = freq_;
    if (recipe_.vibratoDepth > 0.0f) {
        f *= 1.0f + recipe_.vibratoDepth * std::sin(kTwoPi * vibPhase_);
        vibPhase_ += recipe_.vibratoHz * invRate_;
        vibPhase_ -= std::floor(vibPhase_);
    }
    float out = 0.0f;
    switch (recipe_.source) {
    case VoiceRecipe::Source::Fm: {
        const float mod = index_ * std::sin(kTwoPi * modPhase_);
        out = std::sin(kTwoPi * phase_ + mod);
        index_ = approach(index_, recipe_.modIndexEnd, indexFactor_);
        modPhase_ += f * recipe_.modRatio * invRate_;
        modPhase_ -= std::floor(modPhase_);
        break;
    }
    case VoiceRecipe::Source::Harmonics:
        out = harmonicStack(kTwoPi * phase_);
        break;
    case VoiceRecipe::Source::Noise:
        out = rng_.next();
        break;
    }
    phase_ += f * invRate_;
    phase_ -= std::floor(phase_);
    return out;
}

float Voice::filter(float x) {
    if (recipe_.filter == VoiceRecipe::Filter::None) return x;
    if (sweeping_) {
        cutoff_ = approach(cutoff_, recipe_.cutoffTo, cutoffFactor_);
        svf_.setCutoff(cutoff_, recipe_.q, sampleRate_);
    }
    return svf_.process(x);
}

void Voice::render(float* left, float* right, float* send, int frames) {
    for (int i = 0; i < frames && active_; ++i) {
        if (delay_ > 0) {
            --delay_;
            continue;
        }
        // The envelope is applied after the filter, so its final zero silences the voice exactly.
        const float level = env_.next();
        const float x = filter(source()) * level * recipe_.gain;
        left[i] += x * panLeft_;
        right[i] += x * panRight_;
        if (send != nullptr) send[i] += x * recipe_.echoSend;
        if (env_.done()) active_ = false;
    }
}

} // namespace sky::dsp
