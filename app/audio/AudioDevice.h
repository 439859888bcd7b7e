#pragma once
// The game's speakers: an SDL output device fed from a Synth in SDL's audio callback.
// With no audio device (a server, CI, a muted kiosk) open() fails softly and every call stays safe:
// the game just runs silent. The controls may be called from the game thread at any time and never
// wait for the audio thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "app/audio/Sound.h"
#include "app/audio/Synth.h"
#include "app/audio/SynthMailbox.h"

namespace sky {

class AudioDevice {
  public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kBufferFrames = 1024; // about 21 ms: low latency for taps, safe on slow devices

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Starts SDL audio if needed and opens the default output. False means silence; message() says why.
    bool open();
    void close();
    bool isOpen() const { return device_ != 0; }
    // One line for the log: the device in use, or why there is none.
    const std::string& message() const { return message_; }

    // Effects fired while the device is closed are dropped, settings are kept for when it opens.
    void play(Sound sfx, float volume01 = 1);
    void setEngine(bool on, float speed01, float throttle01) { mailbox_.setEngine(on, speed01, throttle01); }
    // Silence while the game is out of sight (a minimised window, a hidden browser tab); kept when closed.
    void setPaused(bool paused);
    void setMasterVolume(float volume01) { mailbox_.setMasterVolume(volume01); }
    void setMusicEnabled(bool enabled) { mailbox_.setMusicEnabled(enabled); }
    void setMusicVolume(float volume01) { mailbox_.setMusicVolume(volume01); }

    // Frames the callback has produced since open(); shows the device is really pulling audio.
    int64_t framesRendered() const { return framesRendered_.load(std::memory_order_relaxed); }

  private:
    void fill(float* out, int frames);

    Synth synth_{kSampleRate}; // touched only by the audio callback while the device is open
    SynthMailbox mailbox_;
    uint32_t device_ = 0;
    bool paused_ = false;
    bool subsystemStarted_ = false;
    std::string message_ = "audio off: not opened";
    std::atomic<int64_t> framesRendered_{0};
};

} // namespace sky
