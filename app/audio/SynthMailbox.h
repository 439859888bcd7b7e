#pragma once
// Hands the game thread's sound requests to the audio callback without either side ever waiting:
// effects go through a small lock-free ring, settings are plain atomics of which the callback takes the
// latest. Exactly one thread posts (the game loop) and one delivers (the audio callback).
#include <array>
#include <atomic>
#include <cstdint>

#include "app/audio/Sound.h"

namespace sky {

class Synth;

class SynthMailbox {
  public:
    // Effects the game may fire between two audio callbacks (about 21 ms apart) before any are lost.
    static constexpr uint32_t kCapacity = 64;

    // Game thread. post() is false, and the effect dropped, when the ring is full.
    bool post(Sound sfx, float volume01 = 1);
    void setEngine(bool on, float speed01, float throttle01);
    void setMasterVolume(float volume01);
    void setMusicEnabled(bool enabled);
    void setMusicVolume(float volume01);
    uint32_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // Audio thread: applies the latest settings, then starts every effect posted so far, in order.
    void deliver(Synth& synth);

  private:
    static_assert((kCapacity & (kCapacity - 1)) == 0, "the ring index wraps with a mask");
    static_assert(std::atomic<float>::is_always_lock_free, "the audio callback must never take a lock");

    struct Posted {
        Sound sfx = Sound::Click;
        float volume = 1;
    };
    std::array<Posted, kCapacity> ring_{};
    std::atomic<uint32_t> head_{0}; // written by the game thread only
    std::atomic<uint32_t> tail_{0}; // written by the audio thread only
    std::atomic<uint32_t> dropped_{0};
    std::atomic<bool> engineOn_{false};
    std::atomic<bool> musicEnabled_{true};
    std::atomic<float> speed_{0.0f};
    std::atomic<float> throttle_{0.0f};
    std::atomic<float> master_{1.0f};
    std::atomic<float> musicVolume_{1.0f};
};

} // namespace sky
