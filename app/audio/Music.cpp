#include "app/audio/Music.h"

#include <array>
#include <cmath>

namespace sky::dsp::music {
namespace {

// clang-format off
// MIDI note numbers of the pitches the tune uses.
enum Pitch : int {
    C2 = 36, D2 = 38, E2 = 40, F2 = 41, G2 = 43, A2 = 45,
    B3 = 59, C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69,
    C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81, B5 = 83, C6 = 84, D6 = 86,
};

struct Chord {
    int root;                 // bass note
    std::array<int, 3> notes; // keys and pad voicing, kept near middle C so chords move smoothly
};

constexpr Chord kC{C2, {C4, E4, G4}};
constexpr Chord kG{G2, {B3, D4, G4}};
constexpr Chord kAm{A2, {C4, E4, A4}};
constexpr Chord kF{F2, {C4, F4, A4}};
constexpr Chord kEm{E2, {B3, E4, G4}};
constexpr Chord kDm{D2, {D4, F4, A4}};
constexpr Chord kG7{G2, {B3, F4, G4}};

// I-V-vi-IV, then I-V-IV-V to close the first half; the second half climbs IV-V-iii-vi-ii-V-I and ends
// on a G7 whose melody walks down into the E that opens bar 1 again.
constexpr std::array<Chord, kBars> kChords = {kC, kG, kAm, kF, kC, kG, kF, kG,
                                              kF, kG, kEm, kAm, kDm, kG, kC, kG7};

struct Note {
    int bar;
    int step;
    int pitch;
    int length; // in steps
};

// The melody. Bars 1-3 repeat one rhythm on the chord tones so it is easy to hum.
constexpr Note kMelody[] = {
    {0, 0, E5, 2},  {0, 2, G5, 2},  {0, 4, C6, 4},  {0, 8, B5, 2},  {0, 10, A5, 2}, {0, 12, G5, 4},
    {1, 0, D5, 2},  {1, 2, G5, 2},  {1, 4, B5, 4},  {1, 8, A5, 2},  {1, 10, G5, 2}, {1, 12, D5, 4},
    {2, 0, C5, 2},  {2, 2, E5, 2},  {2, 4, A5, 4},  {2, 8, G5, 2},  {2, 10, E5, 2}, {2, 12, C5, 4},
    {3, 0, F5, 2},  {3, 2, A5, 2},  {3, 4, C6, 6},  {3, 12, A5, 2}, {3, 14, G5, 2},
    {4, 0, E5, 2},  {4, 2, G5, 2},  {4, 4, C6, 4},  {4, 8, D6, 2},  {4, 10, C6, 2}, {4, 12, G5, 4},
    {5, 0, B5, 2},  {5, 2, A5, 2},  {5, 4, G5, 4},  {5, 8, D5, 2},  {5, 10, G5, 2}, {5, 12, B5, 4},
    {6, 0, A5, 2},  {6, 2, C6, 2},  {6, 4, A5, 2},  {6, 6, F5, 2},  {6, 8, G5, 2},  {6, 10, A5, 2},
    {6, 12, F5, 4},
    {7, 0, D5, 2},  {7, 2, G5, 2},  {7, 4, B5, 6},  {7, 10, A5, 2}, {7, 12, G5, 4},
    {8, 0, A5, 4},  {8, 4, G5, 2},  {8, 6, A5, 2},  {8, 8, C6, 6},  {8, 14, A5, 2},
    {9, 0, B5, 4},  {9, 4, A5, 2},  {9, 6, B5, 2},  {9, 8, D6, 6},  {9, 14, B5, 2},
    {10, 0, G5, 4}, {10, 4, E5, 2}, {10, 6, G5, 2}, {10, 8, B5, 4}, {10, 12, A5, 2}, {10, 14, G5, 2},
    {11, 0, A5, 6}, {11, 6, G5, 2}, {11, 8, E5, 4}, {11, 12, C5, 4},
    {12, 0, F5, 4}, {12, 4, E5, 2}, {12, 6, F5, 2}, {12, 8, A5, 6}, {12, 14, F5, 2},
    {13, 0, G5, 4}, {13, 4, F5, 2}, {13, 6, G5, 2}, {13, 8, B5, 4}, {13, 12, D6, 4},
    {14, 0, C6, 6}, {14, 6, G5, 2}, {14, 8, E5, 4}, {14, 12, G5, 4},
    {15, 0, B5, 2}, {15, 2, A5, 2}, {15, 4, G5, 4}, {15, 8, F5, 2}, {15, 10, E5, 2}, {15, 12, D5, 4},
};
// clang-format on

// Bass in a 3-3-2 bounce: root, root, octave, root, root, fifth. {step, semitones above the root, length}.
struct BassHit {
    int step;
    int interval;
    int length;
};
constexpr BassHit kBass[] = {{0, 0, 3}, {3, 0, 3}, {6, 12, 2}, {8, 0, 3}, {11, 0, 3}, {14, 7, 2}};

// Keys play short chords on the off-beats: the "and" of every beat is what makes it skip along.
constexpr int kStabSteps[] = {2, 6, 10, 14};

VoiceRecipe bass(int pitch, int length, float stepSeconds) {
    VoiceRecipe v;
    v.source = VoiceRecipe::Source::Harmonics;
    v.freq = midiToHz(static_cast<float>(pitch));
    v.harmonics = 4; // the upper harmonics let small phone speakers hear the line
    v.rolloff = 0.38f;
    v.env = {0.004f, 0.22f, 0.55f, 0.07f};
    v.gate = static_cast<float>(length) * stepSeconds * 0.85f;
    v.gain = 0.26f;
    return v;
}

VoiceRecipe kick(float velocity) {
    VoiceRecipe v; // a sine that drops from 150 to 48 Hz: round, with no beater click
    v.freq = 150.0f;
    v.glideTo = 48.0f;
    v.glideTime = 0.03f;
    v.env = {0.001f, 0.16f, 0.0f, 0.06f};
    v.gate = 0.22f;
    v.gain = 0.5f * velocity;
    return v;
}

void snare(float velocity, RecipeList& out) {
    VoiceRecipe noise;
    noise.source = VoiceRecipe::Source::Noise;
    noise.filter = VoiceRecipe::Filter::Band;
    noise.cutoff = 1900.0f;
    noise.q = 0.7f;
    noise.env = {0.001f, 0.07f, 0.0f, 0.05f};
    noise.gate = 0.09f;
    noise.gain = 0.2f * velocity;
    noise.pan = 0.05f;
    out.add(noise);
    VoiceRecipe body;
    body.freq = 200.0f;
    body.glideTo = 165.0f;
    body.env = {0.001f, 0.05f, 0.0f, 0.04f};
    body.gate = 0.06f;
    body.gain = 0.1f * velocity;
    out.add(body);
}

VoiceRecipe hat(float velocity) {
    VoiceRecipe v; // short high-passed noise, a little to the right
    v.source = VoiceRecipe::Source::Noise;
    v.filter = VoiceRecipe::Filter::High;
    v.cutoff = 7500.0f;
    v.q = 0.8f;
    v.env = {0.0005f, 0.025f, 0.0f, 0.02f};
    v.gate = 0.03f;
    v.gain = 0.12f * velocity;
    v.pan = 0.3f;
    return v;
}

VoiceRecipe stab(int pitch, float stepSeconds) {
    VoiceRecipe v; // FM with a falling index: a soft electric-piano bark
    v.freq = midiToHz(static_cast<float>(pitch));
    v.modIndex = 1.4f;
    v.modIndexEnd = 0.25f;
    v.modDecay = 0.08f;
    v.env = {0.004f, 0.15f, 0.25f, 0.09f};
    v.gate = stepSeconds * 0.8f;
    v.gain = 0.05f;
    v.pan = -0.3f;
    return v;
}

VoiceRecipe pad(int pitch, int place, float stepSeconds) {
    VoiceRecipe v; // slow, warm and wide, with a hint of vibrato so it breathes
    v.source = VoiceRecipe::Source::Harmonics;
    v.freq = midiToHz(static_cast<float>(pitch));
    v.harmonics = 4;
    v.rolloff = 0.35f;
    v.vibratoHz = 5.0f + 0.3f * static_cast<float>(place);
    v.vibratoDepth = 0.0025f;
    v.env = {0.3f, 1.2f, 0.75f, 0.45f};
    v.gate = static_cast<float>(kStepsPerBar) * stepSeconds - 0.1f;
    v.gain = 0.03f;
    v.pan = place % 2 == 0 ? -0.5f : 0.5f;
    return v;
}

void bell(int pitch, int length, float stepSeconds, RecipeList& out) {
    // The lead: an FM pluck whose brightness falls away fast, plus a soft ping two octaves up that
    // gives it a music-box shine.
    VoiceRecipe body;
    body.freq = midiToHz(static_cast<float>(pitch));
    body.modIndex = 2.0f;
    body.modIndexEnd = 0.3f;
    body.modDecay = 0.12f;
    body.env = {0.002f, 0.3f, 0.12f, 0.14f};
    body.gate = static_cast<float>(length) * stepSeconds * 0.9f;
    body.gain = 0.17f;
    body.pan = 0.1f;
    body.echoSend = 0.4f;
    out.add(body);
    VoiceRecipe ping = body;
    ping.freq *= 4.0f;
    ping.modIndex = ping.modIndexEnd = 0.0f;
    ping.env = {0.001f, 0.05f, 0.0f, 0.04f};
    ping.gate = 0.06f;
    ping.gain = 0.035f;
    out.add(ping);
}

void drums(int bar, int step, RecipeList& out) {
    const bool fillBar = bar == kBars - 1;
    if (step == 0 || step == 8) out.add(kick(1.0f));
    if (step == 14 && bar % 4 == 3 && !fillBar) out.add(kick(0.6f));
    if (step == 4 || step == 12) snare(1.0f, out);
    if (fillBar && (step == 14 || step == 15)) snare(step == 14 ? 0.6f : 0.85f, out);
    if (fillBar && step >= 12) return; // the fill leaves the hats out
    if (step % 2 == 0) out.add(hat(step % 4 == 2 ? 1.0f : 0.55f));
    if (step == 15 && bar % 2 == 1) out.add(hat(0.4f));
}

} // namespace

int stepFrames(int sampleRate) {
    return static_cast<int>(std::lround(static_cast<double>(sampleRate) * 2.0 / 15.0));
}

void voicesAtStep(int step, float stepSeconds, RecipeList& out) {
    const int bar = (step / kStepsPerBar) % kBars;
    const int inBar = step % kStepsPerBar;
    const Chord& chord = kChords[static_cast<std::size_t>(bar)];

    drums(bar, inBar, out);
    for (const BassHit& hit : kBass) {
        if (hit.step == inBar) out.add(bass(chord.root + hit.interval, hit.length, stepSeconds));
    }
    for (int s : kStabSteps) {
        if (s != inBar) continue;
        for (int pitch : chord.notes)
            out.add(stab(pitch, stepSeconds));
    }
    if (inBar == 0) {
        for (int i = 0; i < 3; ++i)
            out.add(pad(chord.notes[static_cast<std::size_t>(i)], i, stepSeconds));
    }
    for (const Note& note : kMelody) {
        if (note.bar == bar && note.step == inBar) bell(note.pitch, note.length, stepSeconds, out);
    }
}

} // namespace sky::dsp::music
