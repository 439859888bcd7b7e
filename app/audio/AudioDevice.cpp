#include "app/audio/AudioDevice.h"

#include <SDL.h>

#include <cstring>

namespace sky {

AudioDevice::~AudioDevice() {
    close();
}

bool AudioDevice::open() {
    if (isOpen()) return true;
    // Counted by SDL, so this is safe whether or not the game already started other subsystems.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        message_ = std::string("audio off: SDL audio could not start: ") + SDL_GetError();
        return false;
    }
    subsystemStarted_ = true;

    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.userdata = this;
    // A lambda in a member function may call private members; SDL only needs a plain function.
    want.callback = [](void* user, Uint8* stream, int len) {
        auto* self = static_cast<AudioDevice*>(user);
        const int frames = len / static_cast<int>(2 * sizeof(float));
        self->fill(reinterpret_cast<float*>(stream), frames);
        const int rest = len - frames * static_cast<int>(2 * sizeof(float));
        if (rest > 0) std::memset(stream + (len - rest), 0, static_cast<std::size_t>(rest));
    };
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, so the synth always runs at
    // 48 kHz float stereo.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        message_ = std::string("audio off: no output device: ") + SDL_GetError();
        close();
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    message_ = std::string("audio on: ") + (driver != nullptr ? driver : "?") + ", " +
               std::to_string(kSampleRate) + " Hz, " + std::to_string(have.samples) + " frames";
    framesRendered_.store(0, std::memory_order_relaxed);
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    return true;
}

void AudioDevice::setPaused(bool paused) {
    paused_ = paused;
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioDevice::close() {
    if (device_ != 0) {
        // Returns once the callback has finished; after this the synth is ours again.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystemStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
    }
}

void AudioDevice::play(Sound sfx, float volume01) {
    // Queued while closed, they would all burst out at once on the next open.
    if (isOpen()) mailbox_.post(sfx, volume01);
}

void AudioDevice::fill(float* out, int frames) {
    mailbox_.deliver(synth_);
    synth_.render(out, frames);
    framesRendered_.fetch_add(frames, std::memory_order_relaxed);
}

} // namespace sky
