#include "app/audio/SynthMailbox.h"

#include <gtest/gtest.h>

#include "app/audio/Synth.h"
#include "tests/audio/AudioProbe.h"

namespace sky {
namespace {

using namespace probe;

constexpr int kFrames = Synth::kDefaultSampleRate / 5;

TEST(SynthMailbox, DeliversEffectsOnceInOrderWithTheLatestSettings) {
    SynthMailbox mailbox;
    mailbox.setMusicEnabled(false);
    mailbox.setMasterVolume(0.2f);
    mailbox.setMasterVolume(0.7f);
    mailbox.setEngine(true, 0.1f, 0.0f);
    mailbox.setEngine(true, 0.6f, 0.4f);
    mailbox.post(Sound::Horn);
    mailbox.post(Sound::Click);
    Synth viaMailbox;
    mailbox.deliver(viaMailbox);
    Samples delivered = render(viaMailbox, kFrames);
    mailbox.deliver(viaMailbox); // nothing new was posted: nothing may play twice
    append(delivered, render(viaMailbox, kFrames));

    // The same effects in the same order, only the last value of each setting.
    Synth direct;
    direct.setMusicEnabled(false);
    direct.setMasterVolume(0.7f);
    direct.setEngine(true, 0.6f, 0.4f);
    direct.play(Sound::Horn);
    direct.play(Sound::Click);
    const Samples expected = render(direct, 2 * kFrames);

    EXPECT_EQ(firstDifference(delivered, expected), -1);
    EXPECT_GT(peak(expected), 0.1f);
}

TEST(SynthMailbox, AFullRingDropsEffectsUntilTheCallbackCatchesUp) {
    SynthMailbox mailbox;
    Synth synth = quietSynth();
    // Several rounds, so the ring's indices wrap past its size.
    for (int round = 0; round < 3; ++round) {
        for (uint32_t i = 0; i < SynthMailbox::kCapacity; ++i)
            EXPECT_TRUE(mailbox.post(Sound::Click));
        EXPECT_FALSE(mailbox.post(Sound::Horn));
        EXPECT_EQ(mailbox.dropped(), static_cast<uint32_t>(round + 1));
        mailbox.deliver(synth);
    }
    EXPECT_TRUE(mailbox.post(Sound::Horn));
}

} // namespace
} // namespace sky
