#include "app/audio/Effects.h"

namespace sky {

const char* soundName(Sound sfx) {
    switch (sfx) {
    case Sound::Click:
        return "click";
    case Sound::DoorOpen:
        return "door-open";
    case Sound::DoorClose:
        return "door-close";
    case Sound::Crash:
        return "crash";
    case Sound::Horn:
        return "horn";
    case Sound::Complete:
        return "complete";
    case Sound::Fail:
        return "fail";
    case Sound::AirBrake:
        return "air-brake";
    case Sound::ReverseBeep:
        return "reverse-beep";
    case Sound::Scrape:
        return "scrape";
    case Sound::Star:
        return "star";
    }
    return "unknown";
}

} // namespace sky

namespace sky::dsp {
namespace {

using Source = VoiceRecipe::Source;
using Filter = VoiceRecipe::Filter;

VoiceRecipe noise(Filter filter, float cutoff, float q) {
    VoiceRecipe v;
    v.source = Source::Noise;
    v.filter = filter;
    v.cutoff = cutoff;
    v.q = q;
    return v;
}

// A sine whose pitch drops quickly: the body of every knock, thunk and thump.
VoiceRecipe thump(float fromHz, float toHz, float glideTime, float delay) {
    VoiceRecipe v;
    v.freq = fromHz;
    v.glideTo = toHz;
    v.glideTime = glideTime;
    v.delay = delay;
    return v;
}

// The same pluck as the music's lead, so the jingles belong with the tune.
VoiceRecipe bellNote(float midiNote, float delay, float gate) {
    VoiceRecipe v;
    v.freq = midiToHz(midiNote);
    v.modIndex = 2.0f;
    v.modIndexEnd = 0.3f;
    v.modDecay = 0.12f;
    v.env = {0.002f, 0.3f, 0.15f, 0.25f};
    v.gate = gate;
    v.delay = delay;
    v.gain = 0.22f;
    return v;
}

void click(RecipeList& out) {
    VoiceRecipe tock; // a small wooden tock that falls from 1.4 kHz
    tock.freq = 1400.0f;
    tock.glideTo = 900.0f;
    tock.glideTime = 0.008f;
    tock.modIndex = 0.8f;
    tock.modDecay = 0.01f;
    tock.env = {0.0008f, 0.012f, 0.0f, 0.012f};
    tock.gate = 0.02f;
    tock.gain = 0.3f;
    out.add(tock);
    VoiceRecipe tick = noise(Filter::High, 3000.0f, 0.7f);
    tick.env = {0.0003f, 0.003f, 0.0f, 0.004f};
    tick.gate = 0.004f;
    tick.gain = 0.08f;
    out.add(tick);
}

// Air is let out of the door cylinders: a hiss whose band slides down as the pressure drops.
VoiceRecipe airHiss(float fromHz, float toHz, float seconds, float gain) {
    VoiceRecipe v = noise(Filter::Band, fromHz, 0.6f);
    v.cutoffTo = toHz;
    v.cutoffTime = seconds * 0.7f;
    v.env = {0.012f, seconds * 0.9f, 0.22f, 0.16f};
    v.gate = seconds;
    v.gain = gain;
    return v;
}

void doorStop(float delay, float fromHz, float gain, RecipeList& out) {
    VoiceRecipe body = thump(fromHz, fromHz * 0.5f, 0.045f, delay);
    body.env = {0.001f, 0.09f, 0.0f, 0.05f};
    body.gate = 0.11f;
    body.gain = gain;
    out.add(body);
    VoiceRecipe knock = noise(Filter::Low, 650.0f, 0.7f);
    knock.env = {0.0005f, 0.03f, 0.0f, 0.03f};
    knock.gate = 0.035f;
    knock.delay = delay;
    knock.gain = gain * 0.55f;
    out.add(knock);
}

void doorOpen(RecipeList& out) {
    out.add(airHiss(3200.0f, 1300.0f, 0.5f, 0.35f));
    VoiceRecipe swing = noise(Filter::Low, 500.0f, 0.7f); // the leaves moving
    swing.env = {0.1f, 0.3f, 0.6f, 0.15f};
    swing.gate = 0.4f;
    swing.delay = 0.05f;
    swing.gain = 0.15f;
    out.add(swing);
    doorStop(0.5f, 110.0f, 0.45f, out);
}

void doorClose(RecipeList& out) {
    out.add(airHiss(2600.0f, 1600.0f, 0.3f, 0.3f));
    doorStop(0.32f, 95.0f, 0.55f, out);
    doorStop(0.4f, 120.0f, 0.3f, out); // the second leaf meets the first
}

void crash(RecipeList& out) {
    VoiceRecipe burst = noise(Filter::Low, 6000.0f, 0.7f); // the impact, darkening as it dies
    burst.cutoffTo = 250.0f;
    burst.cutoffTime = 0.25f;
    burst.env = {0.001f, 0.3f, 0.0f, 0.3f};
    burst.gate = 0.6f;
    burst.gain = 0.6f;
    out.add(burst);
    VoiceRecipe body = thump(85.0f, 32.0f, 0.08f, 0.0f);
    body.env = {0.001f, 0.22f, 0.0f, 0.1f};
    body.gate = 0.35f;
    body.gain = 0.65f;
    out.add(body);
    // Panels ringing: inharmonic FM partials, a little apart in time and space.
    constexpr float kPanels[3][3] = {{420.0f, 0.0f, -0.4f}, {613.0f, 0.025f, 0.3f}, {947.0f, 0.06f, 0.1f}};
    for (const auto& panel : kPanels) {
        VoiceRecipe ring;
        ring.freq = panel[0];
        ring.modRatio = 1.41f;
        ring.modIndex = 2.5f;
        ring.modIndexEnd = 0.4f;
        ring.modDecay = 0.15f;
        ring.env = {0.001f, 0.25f, 0.0f, 0.2f};
        ring.gate = 0.45f;
        ring.delay = panel[1];
        ring.pan = panel[2];
        ring.gain = 0.07f;
        out.add(ring);
    }
    VoiceRecipe glass = noise(Filter::High, 5500.0f, 0.7f);
    glass.env = {0.001f, 0.12f, 0.0f, 0.1f};
    glass.gate = 0.2f;
    glass.delay = 0.04f;
    glass.gain = 0.12f;
    glass.pan = 0.4f;
    out.add(glass);
}

void horn(RecipeList& out) {
    // Two reed horns a major third apart (F4 and A4), each a bright stack of harmonics that is
    // tamed by a low-pass; the pitch settles up into tune as the air gets going.
    constexpr float kTones[2] = {349.23f, 440.0f};
    for (int i = 0; i < 2; ++i) {
        VoiceRecipe v;
        v.source = Source::Harmonics;
        v.freq = kTones[i] * 0.97f;
        v.glideTo = kTones[i];
        v.glideTime = 0.02f;
        v.vibratoHz = 6.0f;
        v.vibratoDepth = 0.002f;
        v.harmonics = 12;
        v.rolloff = 0.72f;
        v.filter = Filter::Low;
        v.cutoff = 2400.0f;
        v.q = 0.8f;
        v.env = {0.015f, 0.15f, 0.85f, 0.08f};
        v.gate = 0.55f;
        v.gain = 0.2f;
        v.pan = i == 0 ? -0.1f : 0.1f;
        out.add(v);
    }
}

void complete(RecipeList& out) {
    // G4 C5 E5 G5 running up to a held C6 over a C major chord, with a sparkle on top.
    constexpr float kRun[4] = {67.0f, 72.0f, 76.0f, 79.0f};
    for (int i = 0; i < 4; ++i)
        out.add(bellNote(kRun[i], 0.09f * static_cast<float>(i), 0.08f));
    out.add(bellNote(84.0f, 0.4f, 0.45f));
    constexpr float kChord[3] = {60.0f, 64.0f, 67.0f};
    for (float note : kChord) {
        VoiceRecipe v;
        v.freq = midiToHz(note);
        v.modIndex = 1.2f;
        v.modIndexEnd = 0.2f;
        v.modDecay = 0.1f;
        v.env = {0.005f, 0.4f, 0.4f, 0.25f};
        v.gate = 0.45f;
        v.delay = 0.4f;
        v.gain = 0.08f;
        out.add(v);
    }
    constexpr float kSparkle[2][2] = {{96.0f, 0.4f}, {103.0f, 0.5f}}; // C7, G7
    for (const auto& s : kSparkle) {
        VoiceRecipe v;
        v.freq = midiToHz(s[0]);
        v.env = {0.001f, 0.08f, 0.0f, 0.08f};
        v.gate = 0.08f;
        v.delay = s[1];
        v.gain = 0.05f;
        v.pan = 0.3f;
        out.add(v);
    }
}

void fail(RecipeList& out) {
    // "Wah, wah, wah, waaah": a muted horn stepping down by semitones, the last note sagging and wobbling.
    constexpr float kSteps[4] = {67.0f, 66.0f, 65.0f, 64.0f};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        VoiceRecipe v;
        v.source = Source::Harmonics;
        v.freq = midiToHz(kSteps[i]);
        v.glideTo = last ? v.freq * 0.95f : 0.0f;
        v.glideTime = 0.25f;
        v.vibratoHz = last ? 5.5f : 0.0f;
        v.vibratoDepth = last ? 0.012f : 0.0f;
        v.harmonics = 8;
        v.rolloff = 0.6f;
        v.filter = Filter::Low;
        v.cutoff = 400.0f; // the mute opens on each note: the "wah"
        v.cutoffTo = 1400.0f;
        v.cutoffTime = 0.08f;
        v.q = 1.2f;
        v.env = {0.03f, 0.15f, 0.75f, 0.1f};
        v.gate = last ? 0.5f : 0.18f;
        v.delay = 0.22f * static_cast<float>(i);
        v.gain = 0.25f;
        out.add(v);
    }
}

// The parking brake's valve lets the air go: a sharp click, then a bright burst of hiss that thins out
// as the pressure falls.
void airBrake(RecipeList& out) {
    VoiceRecipe valve = noise(Filter::High, 2500.0f, 0.7f);
    valve.env = {0.0005f, 0.01f, 0.0f, 0.01f};
    valve.gate = 0.012f;
    valve.gain = 0.25f;
    out.add(valve);
    VoiceRecipe burst = noise(Filter::Band, 6500.0f, 0.5f);
    burst.cutoffTo = 3800.0f;
    burst.cutoffTime = 0.35f;
    burst.env = {0.006f, 0.28f, 0.0f, 0.12f};
    burst.gate = 0.55f;
    burst.delay = 0.008f;
    burst.gain = 0.65f;
    out.add(burst);
    VoiceRecipe body = noise(Filter::Band, 1800.0f, 0.8f); // the lower rush under the hiss
    body.env = {0.01f, 0.15f, 0.0f, 0.1f};
    body.gate = 0.3f;
    body.delay = 0.008f;
    body.gain = 0.2f;
    out.add(body);
}

// One beep of the reversing alarm: a plain, hard-edged tone that carries, its odd harmonics tamed.
void reverseBeep(RecipeList& out) {
    VoiceRecipe v;
    v.source = Source::Harmonics;
    v.freq = 1150.0f;
    v.harmonics = 3;
    v.rolloff = 0.3f;
    v.filter = Filter::Low;
    v.cutoff = 3500.0f;
    v.env = {0.004f, 0.1f, 0.9f, 0.02f};
    v.gate = 0.4f;
    v.gain = 0.2f;
    out.add(v);
}

// Steel dragged along stone or a post: a knock, a rough grinding band that drops as the bus slows, and
// a thin screech riding on it.
void scrape(RecipeList& out) {
    VoiceRecipe knock = thump(140.0f, 60.0f, 0.04f, 0.0f);
    knock.env = {0.001f, 0.08f, 0.0f, 0.06f};
    knock.gate = 0.1f;
    knock.gain = 0.45f;
    out.add(knock);
    VoiceRecipe grind = noise(Filter::Band, 2200.0f, 2.5f);
    grind.cutoffTo = 700.0f;
    grind.cutoffTime = 0.3f;
    grind.env = {0.004f, 0.3f, 0.25f, 0.15f};
    grind.gate = 0.45f;
    grind.gain = 0.5f;
    out.add(grind);
    VoiceRecipe screech;
    screech.freq = 2900.0f;
    screech.glideTo = 2300.0f;
    screech.glideTime = 0.3f;
    screech.vibratoHz = 31.0f; // the judder of metal catching and slipping
    screech.vibratoDepth = 0.03f;
    screech.modRatio = 1.37f;
    screech.modIndex = 1.5f;
    screech.modIndexEnd = 0.6f;
    screech.modDecay = 0.2f;
    screech.env = {0.01f, 0.2f, 0.2f, 0.12f};
    screech.gate = 0.35f;
    screech.delay = 0.02f;
    screech.gain = 0.06f;
    screech.pan = 0.2f;
    out.add(screech);
}

// A star landing on the complete screen: a bright E6 to B6 pluck with a glint above it.
void star(RecipeList& out) {
    out.add(bellNote(88.0f, 0.0f, 0.06f));
    out.add(bellNote(95.0f, 0.07f, 0.18f));
    VoiceRecipe glint;
    glint.freq = midiToHz(107.0f);
    glint.env = {0.001f, 0.06f, 0.0f, 0.06f};
    glint.gate = 0.05f;
    glint.delay = 0.07f;
    glint.gain = 0.04f;
    out.add(glint);
}

} // namespace

void effectVoices(Sound sfx, RecipeList& out) {
    switch (sfx) {
    case Sound::Click:
        return click(out);
    case Sound::DoorOpen:
        return doorOpen(out);
    case Sound::DoorClose:
        return doorClose(out);
    case Sound::Crash:
        return crash(out);
    case Sound::Horn:
        return horn(out);
    case Sound::Complete:
        return complete(out);
    case Sound::Fail:
        return fail(out);
    case Sound::AirBrake:
        return airBrake(out);
    case Sound::ReverseBeep:
        return reverseBeep(out);
    case Sound::Scrape:
        return scrape(out);
    case Sound::Star:
        return star(out);
    }
}

} // namespace sky::dsp
