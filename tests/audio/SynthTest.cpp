#include "app/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/audio/AudioProbe.h"

namespace sky {

// Readable effect names in test output.
void PrintTo(Sound sfx, std::ostream* os) {
    *os << soundName(sfx);
}

namespace {

using namespace probe;

constexpr int kRate = Synth::kDefaultSampleRate;
constexpr int ms(int millis) {
    return kRate / 1000 * millis;
}

// ---- music ----

TEST(SynthMusic, EveryBarOfTheLoopIsAudibleAndInRange) {
    Synth synth;
    const int loop = synth.musicLoopFrames();
    const Samples tune = render(synth, loop);
    ASSERT_TRUE(allFinite(tune));
    EXPECT_LE(peak(tune), 1.0f);
    EXPECT_GT(peak(tune), 0.2f);
    // Sixteen slices (the bars): a dropped bar or a sequencer that stalls leaves a quiet one.
    for (int bar = 0; bar < 16; ++bar) {
        EXPECT_GT(rms(slice(tune, bar * loop / 16, (bar + 1) * loop / 16)), 0.04f) << "bar " << bar + 1;
    }
}

TEST(SynthMusic, LoopSeamIsSeamless) {
    Synth synth;
    const int loop = synth.musicLoopFrames();
    const Samples first = render(synth, loop);
    const Samples second = render(synth, loop);
    // Once the first notes' tails have died away both passes are the same: the seam neither loses nor
    // adds time, so the second pass is not shifted against the first.
    EXPECT_LT(maxDifference(slice(first, loop / 2, loop), slice(second, loop / 2, loop)), 1e-4f);

    // Pass one starts from silence, pass two on top of what was still ringing, and the music stays below
    // the limiter, so their difference is exactly that ringing. Joined to the end of pass one it must
    // run on smoothly: a voice or echo cut at the seam shows up as a jump there.
    const int side = ms(50);
    Samples ringing = slice(first, loop - side, loop);
    Samples carried = slice(second, 0, side);
    const Samples fresh = slice(first, 0, side);
    for (std::size_t i = 0; i < carried.size(); ++i)
        carried[i] -= fresh[i];
    EXPECT_GT(rms(carried), 0.005f) << "the last bar rings on into the first";
    const float seamJump = std::max(std::fabs(carried[0] - ringing[ringing.size() - 2]),
                                    std::fabs(carried[1] - ringing[ringing.size() - 1]));
    const float nearbyJump = std::max(maxJump(ringing), maxJump(carried));
    EXPECT_LT(seamJump, 0.5f * nearbyJump);
}

TEST(SynthMusic, SwitchingOffFadesToExactSilenceAndOnPlaysAgain) {
    Synth synth;
    render(synth, ms(500));
    synth.setMusicEnabled(false);
    const Samples fade = render(synth, synth.musicFadeFrames() + synth.latencyFrames());
    EXPECT_GT(rms(slice(fade, 0, ms(50))), 0.02f) << "faded, not cut";
    EXPECT_TRUE(allZero(render(synth, ms(1000))));
    synth.setMusicEnabled(true);
    EXPECT_GT(rms(render(synth, ms(1000))), 0.04f);
}

TEST(SynthMusic, MusicVolumeScalesOnlyTheMusic) {
    Synth full;
    Synth half;
    half.setMusicVolume(0.5f);
    EXPECT_NEAR(rms(render(half, ms(2000))) / rms(render(full, ms(2000))), 0.5f, 0.01f);

    Synth muted;
    muted.setMusicVolume(0.0f);
    muted.play(Sound::Horn);
    EXPECT_GT(rms(render(muted, ms(300))), 0.05f) << "effects keep their own level";
}

// ---- volume ----

TEST(SynthVolume, MasterZeroSilencesEverythingExactly) {
    Synth synth;
    synth.setEngine(true, 1.0f, 1.0f);
    render(synth, ms(100));
    synth.play(Sound::Crash);
    synth.play(Sound::Horn);
    synth.setMasterVolume(0.0f);
    render(synth, synth.masterRampFrames());
    EXPECT_TRUE(allZero(render(synth, ms(500))));
    synth.setMasterVolume(1.0f);
    EXPECT_GT(rms(render(synth, ms(200))), 0.05f);
}

struct GainControl {
    const char* name;
    void (*set)(Synth&, float);
};

const GainControl kGainControls[] = {
    {"master volume", [](Synth& s, float v) { s.setMasterVolume(v); }},
    {"music volume", [](Synth& s, float v) { s.setMusicVolume(v); }},
    {"music on/off", [](Synth& s, float v) { s.setMusicEnabled(v > 0.5f); }},
};

TEST(SynthVolume, GainSwitchesRampInsteadOfStepping) {
    // Fastest allowed: from full to nothing in 4 ms. An instant switch is a step of 1 and clicks.
    constexpr float kMaxStepPerFrame = 1.0f / (0.004f * kRate);
    // Off, on, off...: long enough off to be heard, too short for the music to finish fading.
    const int holds[] = {ms(50), ms(3), ms(90), 17, ms(40), ms(7)};
    for (const GainControl& control : kGainControls) {
        SCOPED_TRACE(control.name);
        Synth steady;
        Synth switched;
        render(steady, ms(200));
        render(switched, ms(200));
        Samples reference, output;
        for (int i = 0; i < 6; ++i) {
            control.set(switched, i % 2 == 0 ? 0.0f : 1.0f);
            append(reference, render(steady, holds[i]));
            append(output, render(switched, holds[i]));
        }
        // The music under both is identical and below the limiter, so output/reference is the gain.
        // The frame before the first switch had the full gain.
        float lastGain = 1.0f, lowest = 1.0f;
        int lastAt = -1;
        for (int i = 0; i < frames(reference); ++i) {
            const float x = reference[static_cast<std::size_t>(2 * i)];
            if (std::fabs(x) < 0.05f) continue;
            const float gain = output[static_cast<std::size_t>(2 * i)] / x;
            ASSERT_LE(std::fabs(gain - lastGain), static_cast<float>(i - lastAt) * kMaxStepPerFrame + 1e-3f)
                << "frame " << i;
            lastGain = gain;
            lastAt = i;
            lowest = std::min(lowest, gain);
        }
        EXPECT_LT(lowest, 0.9f) << "the control did not turn anything down";
    }
}

// ---- engine ----

Samples steadyEngine(float speed, float throttle, int rate = kRate) {
    Synth synth = quietSynth(rate);
    synth.setEngine(true, speed, throttle); // before the first sample, so no glide
    return render(synth, rate);
}

TEST(SynthEngine, SilentWhenOffAndRumblingAtIdle) {
    Synth synth = quietSynth();
    EXPECT_TRUE(allZero(render(synth, ms(200))));
    synth.setEngine(true, 0.0f, 0.0f);
    render(synth, ms(300));
    EXPECT_GT(rms(render(synth, ms(500))), 0.03f);
    synth.setEngine(false, 0.0f, 0.0f);
    render(synth, ms(500));
    EXPECT_TRUE(allZero(render(synth, ms(500))));
}

TEST(SynthEngine, PitchRisesWithSpeed) {
    const float speeds[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    std::vector<float> rates;
    for (float speed : speeds)
        rates.push_back(crossingsPerSecond(steadyEngine(speed, 0.0f), kRate));
    for (std::size_t i = 1; i < rates.size(); ++i)
        EXPECT_GT(rates[i], rates[i - 1] * 1.1f) << speeds[i];
    EXPECT_GT(rates.back(), 2.5f * rates.front()) << "idle to top speed is more than an octave";
}

TEST(SynthEngine, ThrottleMakesItLouderAtTheSameSpeed) {
    EXPECT_GT(rms(steadyEngine(0.5f, 1.0f)), 1.2f * rms(steadyEngine(0.5f, 0.0f)));
}

TEST(SynthEngine, FlooringItGlidesUpInsteadOfJumping) {
    const float idlePitch = crossingsPerSecond(steadyEngine(0.0f, 0.0f), kRate);
    const float topPitch = crossingsPerSecond(steadyEngine(1.0f, 1.0f), kRate);

    Synth synth = quietSynth();
    synth.setEngine(true, 0.0f, 0.0f);
    const Samples idle = render(synth, ms(500));
    synth.setEngine(true, 1.0f, 1.0f);
    const Samples firstMoment = render(synth, ms(5));
    const Samples justAfter = render(synth, ms(100));
    render(synth, ms(2000));
    const Samples settled = render(synth, ms(500));

    // No click where the input changed: the next few milliseconds move no faster than the idle did.
    Samples change = slice(idle, frames(idle) - 1, frames(idle));
    append(change, firstMoment);
    EXPECT_LE(maxJump(change), 1.5f * maxJump(idle));
    // Pitch and loudness take their time to get there...
    EXPECT_LT(crossingsPerSecond(justAfter, kRate), (idlePitch + topPitch) / 2.0f);
    EXPECT_LT(rms(justAfter), 0.8f * rms(settled));
    // ...but they do get there.
    EXPECT_NEAR(crossingsPerSecond(settled, kRate), topPitch, 0.1f * topPitch);
}

TEST(SynthEngine, SwitchingOnAndOffDoesNotClick) {
    // The steady idle sets how fast a sample may move; an instant stop jumps by the whole amplitude.
    const float idleJump = maxJump(steadyEngine(0.0f, 0.0f));
    Synth synth = quietSynth();
    Samples stream = render(synth, ms(100));
    for (int round = 0; round < 3; ++round) {
        synth.setEngine(true, 0.0f, 0.0f);
        append(stream, render(synth, ms(700) + 111 * round));
        synth.setEngine(false, 0.0f, 0.0f);
        const Samples stopping = render(synth, ms(500));
        EXPECT_TRUE(allZero(slice(stopping, ms(300), ms(500)))) << "round " << round;
        append(stream, stopping);
    }
    // Back on while still fading out: it must pick up from where the fade had got to.
    for (int fading : {ms(150), ms(170) + 13, ms(190) + 29}) {
        synth.setEngine(true, 0.0f, 0.0f);
        append(stream, render(synth, ms(400)));
        synth.setEngine(false, 0.0f, 0.0f);
        append(stream, render(synth, fading));
    }
    EXPECT_LE(maxJump(stream), 1.2f * idleJump);
}

// ---- effects ----

class SynthEffect : public ::testing::TestWithParam<Sound> {};

TEST_P(SynthEffect, SoundsThenFadesOutAndEnds) {
    Synth synth = quietSynth();
    const int length = synth.sfxFrames(GetParam());
    ASSERT_GT(length, ms(20));
    ASSERT_LT(length, ms(1500)) << "effects are short";
    synth.play(GetParam());
    const Samples sound = render(synth, length);
    ASSERT_TRUE(allFinite(sound));
    EXPECT_GT(peak(sound), 0.1f);
    EXPECT_GT(rms(sound), 0.01f);
    EXPECT_LE(peak(sound), 1.0f);
    // Its last 10 ms are well below its loudest: it decays to the end rather than droning on.
    float loudest = 0.0f;
    for (int at = 0; at + ms(10) <= length; at += ms(10))
        loudest = std::max(loudest, rms(slice(sound, at, at + ms(10))));
    EXPECT_LT(rms(slice(sound, length - ms(10), length)), 0.5f * loudest);
    // It dies away through its release right to the end of its length, rather than being cut off.
    EXPECT_LT(peak(slice(sound, length - ms(2), length)), 0.01f);
    EXPECT_GT(peak(slice(sound, length - ms(5), length - ms(1))), 0.0f);
    EXPECT_TRUE(allZero(render(synth, ms(500))));
}

INSTANTIATE_TEST_SUITE_P(All, SynthEffect, ::testing::ValuesIn(kAllSounds),
                         [](const ::testing::TestParamInfo<Sound>& param) {
                             std::string name = soundName(param.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(SynthEffects, EveryGameSoundHasAnEffectOfItsOwn) {
    // The synth plays the game's own Sound list; no two entries may come out as the same effect.
    std::vector<Samples> heard;
    std::set<std::string> names;
    for (Sound s : kAllSounds) {
        EXPECT_TRUE(names.insert(soundName(s)).second) << soundName(s);
        Synth synth = quietSynth();
        synth.play(s);
        heard.push_back(render(synth, ms(300)));
    }
    for (size_t a = 0; a < heard.size(); ++a)
        for (size_t b = a + 1; b < heard.size(); ++b)
            EXPECT_GT(maxDifference(heard[a], heard[b]), 0.05f)
                << soundName(kAllSounds[a]) << " sounds like " << soundName(kAllSounds[b]);
}

TEST(SynthEffects, OverlappingEffectsAddUpWithoutCuttingEachOther) {
    // Quiet enough that the limiter stays out of it, so the mix must be the plain sum.
    // Two tonal effects, so that no noise seed depends on how many effects came before.
    Synth horn = quietSynth();
    Synth jingle = quietSynth();
    Synth both = quietSynth();
    horn.play(Sound::Horn);
    both.play(Sound::Horn);
    Samples expected = render(horn, ms(200));
    Samples actual = render(both, ms(200));
    render(jingle, ms(200));
    jingle.play(Sound::Complete);
    both.play(Sound::Complete);
    Samples hornRest = render(horn, ms(600));
    const Samples jingleAlone = render(jingle, ms(600));
    for (std::size_t i = 0; i < hornRest.size(); ++i)
        hornRest[i] += jingleAlone[i];
    EXPECT_GT(peak(jingleAlone), 0.1f);
    append(expected, hornRest);
    append(actual, render(both, ms(600)));
    EXPECT_LT(maxDifference(expected, actual), 1e-5f);
}

TEST(SynthEffects, VolumeScalesTheEffect) {
    // Quiet enough for the limiter to stay out, and the same noise seeds: exactly half.
    Synth full = quietSynth();
    Synth half = quietSynth();
    Synth none = quietSynth();
    full.play(Sound::Scrape, 1.0f);
    half.play(Sound::Scrape, 0.5f);
    none.play(Sound::Scrape, 0.0f);
    const Samples loud = render(full, ms(400));
    const Samples soft = render(half, ms(400));
    EXPECT_GT(peak(loud), 0.1f);
    Samples doubled = soft;
    for (float& x : doubled)
        x *= 2.0f;
    EXPECT_LT(maxDifference(loud, doubled), 1e-5f);
    EXPECT_TRUE(allZero(render(none, ms(400))));
}

TEST(SynthEffects, CrashesOnTopOfEachOtherNeverReachFullScale) {
    // The loudest the game gets: the engine flat out, several crashes and scrapes at once, the horn.
    Synth synth;
    synth.setEngine(true, 1.0f, 1.0f);
    render(synth, ms(100));
    for (int i = 0; i < 4; ++i) {
        synth.play(Sound::Crash);
        synth.play(Sound::Scrape);
    }
    synth.play(Sound::Horn);
    const int n = synth.sfxFrames(Sound::Crash);
    std::vector<int16_t> pcm(static_cast<std::size_t>(2 * n));
    synth.render(pcm.data(), n);
    int loudest = 0;
    for (int16_t x : pcm)
        loudest = std::max(loudest, std::abs(int(x)));
    EXPECT_GT(loudest, 20000) << "loud, just not clipped";
    EXPECT_LT(loudest, 32767) << "a sample sits at full scale: the mix clipped";
}

// The limiter on its own: a tone under the ceiling, then far over it, then under it again.
TEST(SynthLimiter, QuietPassesExactlyAndLoudIsHeldUnderTheCeilingWithoutSteps) {
    dsp::Limiter limiter;
    limiter.configure(kRate);
    const int latency = limiter.latencyFrames();
    ASSERT_GT(latency, 0);
    ASSERT_LT(latency, ms(5));
    auto tone = [](int i, float amplitude) { return amplitude * std::sin(0.05f * static_cast<float>(i)); };
    auto level = [&](int i) { return i < ms(300) || i >= ms(400) ? 0.6f : 4.0f; };
    const int total = ms(3500);
    std::vector<float> in(static_cast<std::size_t>(total)), out(in.size()), gain(in.size());
    for (int i = 0; i < total; ++i) {
        float left = tone(i, level(i)), right = -left;
        in[static_cast<std::size_t>(i)] = left;
        limiter.process(left, right);
        ASSERT_TRUE(std::isfinite(left));
        EXPECT_EQ(right, -left) << i;
        out[static_cast<std::size_t>(i)] = left;
        gain[static_cast<std::size_t>(i)] = limiter.gain();
    }
    float worst = 0.0f, steepest = 0.0f;
    for (int i = latency; i < total; ++i) {
        const auto at = static_cast<std::size_t>(i), from = static_cast<std::size_t>(i - latency);
        worst = std::max(worst, std::fabs(out[at]));
        if (i < ms(300) || i > ms(3000)) {
            ASSERT_EQ(out[at], in[from]) << "quiet before the burst and long after it, frame " << i;
        }
        if (i > latency) steepest = std::max(steepest, std::fabs(gain[at] - gain[at - 1]));
    }
    EXPECT_LE(worst, dsp::Limiter::kCeiling);
    EXPECT_GT(worst, 0.85f * dsp::Limiter::kCeiling) << "held down, not silenced";
    // The gain glides: at most a full swing spread over the look-ahead in one frame, never a jump.
    EXPECT_LE(steepest, 1.0f / static_cast<float>(latency) + 1e-4f);
}

TEST(SynthEffects, APileOfEverythingStaysInRangeAndStillEnds) {
    Synth synth;
    synth.setEngine(true, 1.0f, 1.0f);
    render(synth, ms(100));
    int longest = 0;
    for (int i = 0; i < 20; ++i) { // far more voices than the synth keeps
        for (Sound sfx : kAllSounds) {
            synth.play(sfx);
            longest = std::max(longest, synth.sfxFrames(sfx));
        }
    }
    const Samples pile = render(synth, longest);
    ASSERT_TRUE(allFinite(pile));
    EXPECT_LE(peak(pile), 1.0f);
    EXPECT_GT(peak(pile), 0.5f);
    synth.setMusicEnabled(false);
    synth.setEngine(false, 0.0f, 0.0f);
    render(synth, ms(1000));
    EXPECT_TRUE(allZero(render(synth, ms(500))));
}

// ---- output ----

// A short drive with every kind of call, each segment rendered in the given chunk sizes.
Samples drive(Synth& synth, const std::vector<int>& chunks) {
    Samples out;
    std::size_t next = 0;
    auto segment = [&](int length) {
        for (int done = 0; done < length;) {
            const int n = std::min(length - done, chunks[next++ % chunks.size()]);
            append(out, render(synth, n));
            done += n;
        }
    };
    segment(ms(300));
    synth.setEngine(true, 0.0f, 0.0f);
    segment(ms(200));
    synth.play(Sound::DoorClose);
    synth.setEngine(true, 0.7f, 1.0f);
    segment(ms(700));
    synth.play(Sound::Horn);
    synth.setMasterVolume(0.0f);
    segment(ms(20));
    synth.setMasterVolume(1.0f);
    synth.setMusicEnabled(false); // fades out fully and restarts from the top below
    segment(ms(400));
    synth.setMusicEnabled(true);
    synth.setMusicVolume(0.6f);
    synth.play(Sound::Complete);
    synth.setEngine(false, 0.0f, 0.0f);
    segment(ms(400));
    synth.setEngine(true, 0.3f, 0.2f); // restarts from idle
    segment(ms(300));
    return out;
}

TEST(SynthOutput, SameCallsGiveTheSameSamples) {
    Synth a;
    Synth b;
    EXPECT_EQ(firstDifference(drive(a, {1024}), drive(b, {1024})), -1);
}

TEST(SynthOutput, ChunkingDoesNotChangeTheSound) {
    Synth whole;
    Synth pieces;
    EXPECT_EQ(firstDifference(drive(whole, {48000}), drive(pieces, {1, 7, 333, 64, 1000, 2, 4097})), -1);
}

TEST(SynthOutput, Int16MatchesFloat) {
    Synth asFloat;
    Synth asInt;
    for (Synth* s : {&asFloat, &asInt}) {
        s->setEngine(true, 0.5f, 0.5f);
        s->play(Sound::Crash);
    }
    const int n = 3001; // not a whole number of internal blocks
    const Samples f = render(asFloat, n);
    std::vector<int16_t> pcm(2 * n);
    asInt.render(pcm.data(), n);
    int worst = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i)
        worst = std::max(worst, std::abs(pcm[i] - static_cast<int>(std::lrint(f[i] * 32767.0f))));
    EXPECT_LE(worst, 1);
    EXPECT_GT(peak(f), 0.1f);
}

TEST(SynthOutput, PitchAndTimingDoNotDependOnTheSampleRate) {
    const Synth ref(kRate);
    const float refPitch = crossingsPerSecond(steadyEngine(0.6f, 0.3f, kRate), kRate);
    for (int rate : {44100, 22050}) {
        SCOPED_TRACE(rate);
        const Synth other(rate);
        auto seconds = [](int n, int r) { return static_cast<double>(n) / r; };
        EXPECT_NEAR(seconds(other.musicLoopFrames(), rate), seconds(ref.musicLoopFrames(), kRate), 1e-3);
        EXPECT_NEAR(seconds(other.sfxFrames(Sound::Complete), rate),
                    seconds(ref.sfxFrames(Sound::Complete), kRate), 1e-3);
        EXPECT_NEAR(crossingsPerSecond(steadyEngine(0.6f, 0.3f, rate), rate), refPitch, 0.05f * refPitch);
    }
}

} // namespace
} // namespace sky
