#pragma once
// Measurements on rendered interleaved stereo, for the audio tests.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "app/audio/Synth.h"

namespace sky::probe {

using Samples = std::vector<float>; // interleaved left/right

inline Samples render(Synth& synth, int frames) {
    Samples out(static_cast<std::size_t>(2 * frames), 123.0f); // non-zero junk: every sample must be written
    synth.render(out.data(), frames);
    return out;
}

// Frames [from, to) of `s`.
inline Samples slice(const Samples& s, int from, int to) {
    return Samples(s.begin() + 2 * from, s.begin() + 2 * to);
}

inline int frames(const Samples& s) {
    return static_cast<int>(s.size() / 2);
}

inline float peak(const Samples& s) {
    float p = 0.0f;
    for (float x : s)
        p = std::max(p, std::fabs(x));
    return p;
}

inline float rms(const Samples& s) {
    double sum = 0.0;
    for (float x : s)
        sum += static_cast<double>(x) * x;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

inline bool allZero(const Samples& s) {
    return std::all_of(s.begin(), s.end(), [](float x) { return x == 0.0f; });
}

inline bool allFinite(const Samples& s) {
    return std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); });
}

// Largest change between neighbouring samples of one channel: a click shows up as a big one.
inline float maxJump(const Samples& s) {
    float jump = 0.0f;
    for (std::size_t i = 2; i < s.size(); ++i)
        jump = std::max(jump, std::fabs(s[i] - s[i - 2]));
    return jump;
}

// Sign changes of the left channel per second: rises with the pitch of a steady tone.
inline float crossingsPerSecond(const Samples& s, int sampleRate) {
    int count = 0;
    for (std::size_t i = 2; i < s.size(); i += 2)
        count += (s[i] >= 0.0f) != (s[i - 2] >= 0.0f) ? 1 : 0;
    return static_cast<float>(count) * static_cast<float>(sampleRate) / static_cast<float>(frames(s));
}

inline float rmsDifference(const Samples& a, const Samples& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, a.size()))));
}

inline float maxDifference(const Samples& a, const Samples& b) {
    float d = 0.0f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

inline void append(Samples& to, const Samples& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Index of the first sample where the two differ in any bit, or -1 when they are identical.
inline long firstDifference(const Samples& a, const Samples& b) {
    if (a.size() != b.size()) return static_cast<long>(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return static_cast<long>(i);
    }
    return -1;
}

// A synth with the music switched off before the first sample, for listening to one thing alone.
inline Synth quietSynth(int sampleRate = Synth::kDefaultSampleRate) {
    Synth synth(sampleRate);
    synth.setMusicEnabled(false);
    return synth;
}

} // namespace sky::probe
