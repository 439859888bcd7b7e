#include "app/audio/SynthMailbox.h"

#include "app/audio/Synth.h"

namespace sky {

bool SynthMailbox::post(Sound sfx, float volume01) {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail >= kCapacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    ring_[head & (kCapacity - 1)] = {sfx, volume01};
    // Release: the slot is written before the audio thread can see the new head.
    head_.store(head + 1, std::memory_order_release);
    return true;
}

void SynthMailbox::setEngine(bool on, float speed01, float throttle01) {
    // The three may be seen one callback apart; the engine glides anyway, so that is inaudible.
    speed_.store(speed01, std::memory_order_relaxed);
    throttle_.store(throttle01, std::memory_order_relaxed);
    engineOn_.store(on, std::memory_order_relaxed);
}

void SynthMailbox::setMasterVolume(float volume01) {
    master_.store(volume01, std::memory_order_relaxed);
}
void SynthMailbox::setMusicEnabled(bool enabled) {
    musicEnabled_.store(enabled, std::memory_order_relaxed);
}
void SynthMailbox::setMusicVolume(float volume01) {
    musicVolume_.store(volume01, std::memory_order_relaxed);
}

void SynthMailbox::deliver(Synth& synth) {
    // Setting the same target again is free in the synth, so the latest values are simply re-applied.
    synth.setMasterVolume(master_.load(std::memory_order_relaxed));
    synth.setMusicEnabled(musicEnabled_.load(std::memory_order_relaxed));
    synth.setMusicVolume(musicVolume_.load(std::memory_order_relaxed));
    synth.setEngine(engineOn_.load(std::memory_order_relaxed), speed_.load(std::memory_order_relaxed),
                    throttle_.load(std::memory_order_relaxed));

    uint32_t tail = tail_.load(std::memory_order_relaxed);
    const uint32_t head = head_.load(std::memory_order_acquire);
    for (; tail != head; ++tail) {
        const Posted& p = ring_[tail & (kCapacity - 1)];
        synth.play(p.sfx, p.volume);
    }
    // Release: the slots are read before the game thread may overwrite them.
    tail_.store(tail, std::memory_order_release);
}

} // namespace sky
