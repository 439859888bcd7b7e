#pragma once
// The game's sound: background music, the bus engine and the effects, mixed into interleaved stereo.
// Headless and deterministic: the same calls give the same samples, however the output is chunked.
// Not thread-safe; AudioDevice owns one and feeds it from the audio callback.
#include <cstdint>
#include <vector>

#include "app/audio/DieselTone.h"
#include "app/audio/Dsp.h"
#include "app/audio/Sound.h"

namespace sky {

class Synth {
  public:
    static constexpr int kDefaultSampleRate = 48000;

    explicit Synth(int sampleRate = kDefaultSampleRate);

    // Writes `frames` frames of left/right pairs in [-1, 1].
    void render(float* outInterleavedStereo, int frames);
    void render(int16_t* outInterleavedStereo, int frames);

    // Starts an effect at the beginning of the next render call, its level scaled by `volume01` (0 to 1).
    void play(Sound sfx, float volume01 = 1);
    // Music fades in or out over musicFadeFrames(); after a full fade-out it restarts from bar 1.
    void setMusicEnabled(bool enabled);
    void setMusicVolume(float volume01);
    // Ramps over at most masterRampFrames(); 0 then renders exact zeros.
    void setMasterVolume(float volume01);
    // Off fades the engine out; speed sets the pitch, throttle the bark and loudness. Both glide.
    void setEngine(bool on, float speed01, float throttle01);

    int sampleRate() const { return sampleRate_; }
    int musicLoopFrames() const;
    int musicFadeFrames() const;
    int masterRampFrames() const;
    // Frames an effect lasts from the render call that starts it (the limiter's look-ahead included);
    // after that it adds exact zeros.
    int sfxFrames(Sound sfx) const;
    // Frames from a sample being mixed to it coming out: the limiter's look-ahead.
    int latencyFrames() const { return limiter_.latencyFrames(); }

  private:
    static constexpr int kBlockFrames = 256;

    void renderBlock(float* out, int frames, bool music);
    void renderMusic(int frames);
    void startMusicStep();
    void resetMusic();
    bool musicRunning() const;
    dsp::Voice& freeVoice(std::vector<dsp::Voice>& pool);

    int sampleRate_;
    int stepFrames_;
    bool started_ = false;

    std::vector<dsp::Voice> musicVoices_;
    std::vector<dsp::Voice> sfxVoices_;
    uint32_t sfxCount_ = 0;

    int step_ = 0;
    int framesToStep_ = 0;
    bool musicAtTop_ = true;
    std::vector<float> echoLeft_, echoRight_;
    int echoPos_ = 0;
    float echoTone_ = 1.0f;
    float echoLowLeft_ = 0.0f, echoLowRight_ = 0.0f;

    dsp::DieselTone engine_;
    dsp::Limiter limiter_;
    dsp::Ramp master_, musicOn_, musicVolume_;

    std::vector<float> musicLeft_, musicRight_, echoSend_, sfxLeft_, sfxRight_, engineBus_;
};

} // namespace sky
