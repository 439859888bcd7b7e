// Renders a short drive to a WAV file so the sound can be heard without starting the game:
//   sky_audio_preview out.wav [seconds]
// Music throughout; a few taps and the horn; the engine starts, revs up, cruises and idles; the doors
// open and close; then the jingle, a crash and the failure phrase. Prints peak, RMS and any NaN.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/audio/Synth.h"

namespace {

struct Cue {
    float at; // seconds
    sky::Sound sfx;
};

constexpr Cue kCues[] = {
    {1.0f, sky::Sound::Click},      {1.4f, sky::Sound::Click},        {2.0f, sky::Sound::Horn},
    {10.0f, sky::Sound::Scrape},    {12.9f, sky::Sound::AirBrake},    {13.0f, sky::Sound::DoorOpen},
    {14.5f, sky::Sound::DoorClose}, {16.0f, sky::Sound::Complete},    {17.5f, sky::Sound::Crash},
    {18.5f, sky::Sound::Fail},      {19.5f, sky::Sound::ReverseBeep}, {20.4f, sky::Sound::ReverseBeep},
};

// The drive: engine on at 3 s, accelerate hard to 9 s, cruise, brake to a stop at 13 s, off at 15.5 s.
void driveAt(float t, sky::Synth& synth) {
    const bool on = t >= 3.0f && t < 15.5f;
    float speed = 0.0f;
    float throttle = 0.0f;
    if (t >= 4.0f && t < 9.0f) {
        speed = (t - 4.0f) / 5.0f;
        throttle = 0.85f;
    } else if (t >= 9.0f && t < 11.0f) {
        speed = 1.0f;
        throttle = 0.3f;
    } else if (t >= 11.0f && t < 13.0f) {
        speed = 1.0f - (t - 11.0f) / 2.0f;
    }
    synth.setEngine(on, speed, throttle);
}

void put16(std::FILE* f, uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void put32(std::FILE* f, uint32_t v) {
    put16(f, static_cast<uint16_t>(v & 0xFFFF));
    put16(f, static_cast<uint16_t>(v >> 16));
}

bool writeWav(const char* path, const std::vector<int16_t>& samples, int sampleRate) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, 2); // stereo
    put32(f, static_cast<uint32_t>(sampleRate));
    put32(f, static_cast<uint32_t>(sampleRate) * 4);
    put16(f, 4);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (int16_t s : samples)
        put16(f, static_cast<uint16_t>(s));
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.wav [seconds]\n", argv[0]);
        return 2;
    }
    const float seconds = argc > 2 ? std::max(1.0f, static_cast<float>(std::atof(argv[2]))) : 21.0f;
    sky::Synth synth;
    const int rate = synth.sampleRate();
    const int total = static_cast<int>(seconds * static_cast<float>(rate));
    const int tick = rate / 100; // controls change every 10 ms, as a game frame would

    std::vector<float> mix(static_cast<std::size_t>(2 * total));
    for (int at = 0; at < total; at += tick) {
        const float t = static_cast<float>(at) / static_cast<float>(rate);
        const float next = t + static_cast<float>(tick) / static_cast<float>(rate);
        for (const Cue& cue : kCues) {
            if (cue.at >= t && cue.at < next) synth.play(cue.sfx);
        }
        driveAt(t, synth);
        synth.render(mix.data() + 2 * static_cast<std::ptrdiff_t>(at), std::min(tick, total - at));
    }

    double sumSquares = 0.0;
    float peak = 0.0f, jump = 0.0f;
    long nans = 0;
    std::vector<int16_t> pcm(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const float x = mix[i];
        if (std::isnan(x)) ++nans;
        peak = std::max(peak, std::fabs(x));
        if (i >= 2) jump = std::max(jump, std::fabs(x - mix[i - 2]));
        sumSquares += static_cast<double>(x) * x;
        pcm[i] = static_cast<int16_t>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
    }
    const double rms = std::sqrt(sumSquares / static_cast<double>(mix.size()));
    std::printf("%.1f s at %d Hz: peak %.3f, rms %.3f, largest step %.3f, NaN %ld\n", seconds, rate,
                static_cast<double>(peak), rms, static_cast<double>(jump), nans);
    if (!writeWav(argv[1], pcm, rate)) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return nans == 0 ? 0 : 1;
}
