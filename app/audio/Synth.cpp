/*
 * Mixes music, effects and engine into interleaved stereo, one block at a time. The float render
 * loop starts due music steps, cuts blocks at step boundaries and passes each to renderBlock,
 * which fills the shared buses, sums them, limits the sum and applies the master volume. Music and
 * effects draw on separate voice pools, so neither can take a voice from the other. Controls only
 * set ramp targets or start voices, and their result is heard from the next rendered block on.
 */
#include "app/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/audio/Effects.h"
#include "app/audio/Music.h"

namespace sky {
namespace {

// Enough that the tune never steals a voice and a pile of effects rarely does.
constexpr int kMusicVoices = 64;
// A crash starts 6 voices, so eight crashes fit at once before freeVoice has to cut one off.
constexpr int kSfxVoices = 48;
// Music sits under the effects and the engine.
constexpr float kMusicLevel = 0.85f;
constexpr float kEchoWet = 1.0f;
constexpr float kEchoToneHz = 3500.0f; // the echo repeats get darker, like a tape delay
constexpr float kMasterRampSeconds = 0.008f;
constexpr float kMusicFadeSeconds = 0.3f;
constexpr float kMusicVolumeSeconds = 0.05f;
constexpr uint32_t kSfxSeedSalt = 0x5F0Cu;

// A NaN passes through std::clamp unchanged, so play tests for finite values before calling this.
float unit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

// Rates below 8000 are raised to 8000. The other initializers read sampleRate_, so the class must
// declare it ahead of stepFrames_ and engine_.
Synth::Synth(int sampleRate)
    : sampleRate_(std::max(sampleRate, 8000)), stepFrames_(dsp::music::stepFrames(sampleRate_)),
      musicVoices_(kMusicVoices), sfxVoices_(kSfxVoices), engine_(sampleRate_) {
    // The echo line is read and rewritten once per frame, so its length is the delay: 3 steps of
    // 6400 frames give 19200 frames, or 0.4 s, at 48 kHz.
    const std::size_t echoFrames = static_cast<std::size_t>(dsp::music::kEchoSteps * stepFrames_);
    echoLeft_.assign(echoFrames, 0.0f);
    echoRight_.assign(echoFrames, 0.0f);
    // One-pole low-pass coefficient, about 0.37 at 48 kHz; a higher rate gives a smaller step per
    // sample and keeps the same tone.
    echoTone_ = 1.0f - std::exp(-dsp::kTwoPi * kEchoToneHz / static_cast<float>(sampleRate_));
    // The buses get their full size once, so renderBlock must not be given more than kBlockFrames.
    for (auto* bus : {&musicLeft_, &musicRight_, &echoSend_, &sfxLeft_, &sfxRight_, &engineBus_})
        bus->assign(kBlockFrames, 0.0f);
    limiter_.configure(sampleRate_);
    master_.configure(kMasterRampSeconds, sampleRate_);
    musicOn_.configure(kMusicFadeSeconds, sampleRate_);
    musicVolume_.configure(kMusicVolumeSeconds, sampleRate_);
    master_.jumpTo(1.0f);
    musicOn_.jumpTo(1.0f);
    musicVolume_.jumpTo(1.0f);
}

int Synth::musicLoopFrames() const {
    // At 48 kHz this is 256 steps of 6400 frames, 1638400 in all or about 34 s.
    return dsp::music::kSteps * stepFrames_;
}
int Synth::musicFadeFrames() const {
    return dsp::toFrames(kMusicFadeSeconds, sampleRate_, 1);
}
int Synth::masterRampFrames() const {
    return dsp::toFrames(kMasterRampSeconds, sampleRate_, 1);
}

int Synth::sfxFrames(Sound sfx) const {
    dsp::RecipeList voices;
    dsp::effectVoices(sfx, voices);
    int longest = 0;
    for (int i = 0; i < voices.count; ++i)
        longest =
            std::max(longest, dsp::voiceLengthFrames(voices.items[static_cast<std::size_t>(i)], sampleRate_));
    // The limiter delays the whole mix, so the last voice's tail leaves the output that much
    // later.
    return longest + limiter_.latencyFrames();
}

// ---- controls ----
// Before the first sample nothing has been heard, so settings apply at once instead of ramping.

void Synth::setMasterVolume(float volume01) {
    if (started_)
        master_.setTarget(unit(volume01));
    else
        master_.jumpTo(unit(volume01));
}

void Synth::setMusicEnabled(bool enabled) {
    const float target = enabled ? 1.0f : 0.0f;
    if (started_)
        musicOn_.setTarget(target);
    else
        musicOn_.jumpTo(target);
}

void Synth::setMusicVolume(float volume01) {
    if (started_)
        musicVolume_.setTarget(unit(volume01));
    else
        musicVolume_.jumpTo(unit(volume01));
}

void Synth::setEngine(bool on, float speed01, float throttle01) {
    engine_.set(on, speed01, throttle01);
    if (!started_) engine_.snapToTargets();
}

void Synth::play(Sound sfx, float volume01) {
    const float volume = std::isfinite(volume01) ? unit(volume01) : 1.0f;
    // Returning before the counter moves keeps a silent call from taking voices or changing the
    // noise of later effects.
    if (volume == 0.0f) return;
    dsp::RecipeList voices;
    dsp::effectVoices(sfx, voices);
    ++sfxCount_;
    for (int i = 0; i < voices.count; ++i) {
        // The counter gives repeats of one effect different noise, while the same sequence of
        // calls still reproduces the same seeds.
        const uint32_t seed = dsp::hashSeed(kSfxSeedSalt ^ sfxCount_, static_cast<uint32_t>(i));
        dsp::VoiceRecipe recipe = voices.items[static_cast<std::size_t>(i)];
        // Scaling the gain also lowers loudness(), so quietly played effects are the first to be
        // taken over when the pool is full.
        recipe.gain *= volume;
        freeVoice(sfxVoices_).start(recipe, sampleRate_, seed);
    }
}

dsp::Voice& Synth::freeVoice(std::vector<dsp::Voice>& pool) {
    auto idle = std::find_if(pool.begin(), pool.end(), [](const dsp::Voice& v) { return !v.active(); });
    if (idle != pool.end()) return *idle;
    // All busy: take over the quietest, where the cut is least audible.
    return *std::min_element(pool.begin(), pool.end(), [](const dsp::Voice& a, const dsp::Voice& b) {
        return a.loudness() < b.loudness();
    });
}

// ---- music ----

bool Synth::musicRunning() const {
    // The value keeps music running through its fade-out; the target covers the moment after
    // switching on, when the value is still 0.
    return musicOn_.value() > 0.0f || musicOn_.target() > 0.0f;
}

void Synth::resetMusic() {
    for (dsp::Voice& v : musicVoices_)
        v.stop();
    std::fill(echoLeft_.begin(), echoLeft_.end(), 0.0f);
    std::fill(echoRight_.begin(), echoRight_.end(), 0.0f);
    echoPos_ = 0;
    echoLowLeft_ = echoLowRight_ = 0.0f;
    step_ = 0;
    // Zero makes the next block with music start step 0 immediately.
    framesToStep_ = 0;
    musicAtTop_ = true;
}

void Synth::startMusicStep() {
    dsp::RecipeList voices;
    const float stepSeconds = static_cast<float>(stepFrames_) / static_cast<float>(sampleRate_);
    dsp::music::voicesAtStep(step_, stepSeconds, voices);
    for (int i = 0; i < voices.count; ++i) {
        const uint32_t seed = dsp::hashSeed(static_cast<uint32_t>(step_), static_cast<uint32_t>(i));
        freeVoice(musicVoices_).start(voices.items[static_cast<std::size_t>(i)], sampleRate_, seed);
    }
    // The step counter wraps, but voices and the echo carry on: the loop seam is just another step.
    step_ = (step_ + 1) % dsp::music::kSteps;
    framesToStep_ = stepFrames_;
    musicAtTop_ = false;
}

void Synth::renderMusic(int frames) {
    for (dsp::Voice& v : musicVoices_) {
        if (v.active()) v.render(musicLeft_.data(), musicRight_.data(), echoSend_.data(), frames);
    }
    // Ping-pong echo of the lead: the send enters on the left, each repeat crosses to the other side.
    const int size = static_cast<int>(echoLeft_.size());
    for (int i = 0; i < frames; ++i) {
        const std::size_t at = static_cast<std::size_t>(echoPos_);
        const float left = echoLeft_[at];
        const float right = echoRight_[at];
        echoLowLeft_ += (left - echoLowLeft_) * echoTone_;
        echoLowRight_ += (right - echoLowRight_) * echoTone_;
        // Both delayed samples were read before this write, so the sides can swap in place. A send
        // of 1 returns on the left at full level after one delay, then on the right at about 0.33
        // and on the left at about 0.11, duller each time.
        echoLeft_[at] = echoSend_[static_cast<std::size_t>(i)] + dsp::music::kEchoFeedback * echoLowRight_;
        echoRight_[at] = dsp::music::kEchoFeedback * echoLowLeft_;
        musicLeft_[static_cast<std::size_t>(i)] += kEchoWet * left;
        musicRight_[static_cast<std::size_t>(i)] += kEchoWet * right;
        echoPos_ = echoPos_ + 1 == size ? 0 : echoPos_ + 1;
    }
}

// ---- mixing ----

void Synth::render(float* outInterleavedStereo, int frames) {
    started_ = true;
    int done = 0;
    while (done < frames) {
        const bool music = musicRunning();
        // Once a fade-out has ended, the tune rewinds and its echo is cleared, so switching it on
        // again begins at bar 1 without old tails. musicAtTop_ keeps this from repeating every
        // block.
        if (!music && !musicAtTop_) resetMusic();
        int n = std::min(frames - done, kBlockFrames);
        if (music) {
            if (framesToStep_ == 0) startMusicStep();
            // Blocks end on step boundaries so every note starts on its exact frame.
            n = std::min(n, framesToStep_);
            // With 100 frames left to the step, the block is at most 100 long and the count
            // reaches exactly 0, which triggers the next step.
            framesToStep_ -= n;
        }
        renderBlock(outInterleavedStereo + 2 * static_cast<std::ptrdiff_t>(done), n, music);
        done += n;
    }
}

void Synth::render(int16_t* outInterleavedStereo, int frames) {
    float block[2 * kBlockFrames];
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, kBlockFrames);
        render(block, n);
        for (int i = 0; i < 2 * n; ++i) {
            // Clamping first keeps the result within -32767 to 32767, so the narrowing cast cannot
            // overflow.
            const float scaled = std::clamp(block[i], -1.0f, 1.0f) * 32767.0f;
            outInterleavedStereo[2 * done + i] = static_cast<int16_t>(std::lrint(scaled));
        }
        done += n;
    }
}

void Synth::renderBlock(float* out, int frames, bool music) {
    const auto n = static_cast<std::size_t>(frames);
    // Voices add into their buses, so leftovers from the previous block would be heard again.
    for (auto* bus : {&musicLeft_, &musicRight_, &echoSend_, &sfxLeft_, &sfxRight_, &engineBus_})
        std::fill_n(bus->begin(), n, 0.0f);
    if (music) renderMusic(frames);
    for (dsp::Voice& v : sfxVoices_) {
        if (v.active()) v.render(sfxLeft_.data(), sfxRight_.data(), nullptr, frames);
    }
    engine_.render(engineBus_.data(), frames);

    for (std::size_t i = 0; i < n; ++i) {
        // The ramps advance once per frame even while music is off, so a volume change made then
        // still completes. Applying the gain after the echo fades the repeats together with the
        // notes.
        const float musicGain = musicOn_.next() * musicVolume_.next() * kMusicLevel;
        float left = musicLeft_[i] * musicGain + sfxLeft_[i] + engineBus_[i];
        float right = musicRight_[i] * musicGain + sfxRight_[i] + engineBus_[i];
        limiter_.process(left, right);
        // Master volume comes last, so 0 gives exact zeros whatever is playing.
        const float master = master_.next();
        out[2 * i] = left * master;
        out[2 * i + 1] = right * master;
    }
}

} // namespace sky
