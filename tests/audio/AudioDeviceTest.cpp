/*
 * Checks AudioDevice against real SDL audio: opening, pausing, closing, a driver that does not
 * exist and an audio subsystem already in use. Each test chooses the driver through the
 * environment before it opens a device, since that variable outlives the test that set it.
 * Progress is judged by framesRendered, which the tests poll or compare across short sleeps
 * because rendering happens in a callback.
 */
#include "app/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace sky {
namespace {

// Each test picks SDL's audio driver; SDL reads it whenever the audio subsystem starts.
void useDriver(const char* name) {
    // The 1 makes setenv replace a value already there; a null name removes the variable and
    // leaves the choice to SDL.
    if (name != nullptr)
        setenv("SDL_AUDIODRIVER", name, 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// Polls up to 300 times at 10 ms, so it gives up after about 3 s, and returns at once when the
// count is already reached.
bool waitForFrames(const AudioDevice& device, int64_t frames) {
    for (int i = 0; i < 300 && device.framesRendered() < frames; ++i)
        SDL_Delay(10);
    return device.framesRendered() >= frames;
}

// Calls the controls without checking results; it is also run on devices that failed to open,
// where returning at all is the point.
void exerciseControls(AudioDevice& device) {
    device.setMusicEnabled(true);
    device.setMusicVolume(0.5f);
    device.setEngine(true, 0.4f, 0.8f);
    for (Sound sfx : kAllSounds)
        device.play(sfx);
}

TEST(AudioDevice, OpensOnTheDummyDriverAndPullsAudio) {
    useDriver("dummy");
    AudioDevice device;
    ASSERT_TRUE(device.open()) << device.message();
    EXPECT_NE(device.message().find("dummy"), std::string::npos) << device.message();
    exerciseControls(device);
    EXPECT_TRUE(waitForFrames(device, 4 * AudioDevice::kBufferFrames)) << "the callback never ran";
    device.close();
    EXPECT_FALSE(device.isOpen());
    // Holds only if nothing else in the process still has SDL audio started, which is why the test
    // that starts it itself ends with SDL_Quit.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio it started itself is stopped again";
}

TEST(AudioDevice, APausedDeviceMakesNoSoundUntilResumedAndAPauseOutlastsOpening) {
    useDriver("dummy");
    AudioDevice device;
    device.setPaused(true); // hidden before the sound started
    ASSERT_TRUE(device.open()) << device.message();
    SDL_Delay(150);
    EXPECT_EQ(device.framesRendered(), 0) << "opened paused";
    device.setPaused(false);
    ASSERT_TRUE(waitForFrames(device, 2 * AudioDevice::kBufferFrames)) << "resumed";
    device.setPaused(true);
    SDL_Delay(60); // a buffer in flight may still finish
    // The count is taken after the 60 ms wait, so a last buffer finishing late is not mistaken for
    // sound made while paused.
    int64_t atPause = device.framesRendered();
    SDL_Delay(150);
    EXPECT_EQ(device.framesRendered(), atPause) << "nothing is produced while paused";
    device.close();
}

TEST(AudioDevice, AnUnusableDriverMeansSilenceNotACrash) {
    useDriver("no-such-driver");
    AudioDevice device;
    EXPECT_FALSE(device.open());
    // Searching backwards from position 0 can match only at the very start, so the message must
    // begin with "audio off".
    EXPECT_EQ(device.message().rfind("audio off", 0), 0u) << device.message();
    exerciseControls(device);
    EXPECT_FALSE(device.open()) << "asking again is just as safe";
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.framesRendered(), 0);
}

TEST(AudioDevice, LeavesTheGamesOwnSdlSubsystemsRunning) {
    useDriver("dummy");
    // SDL counts the starts of each subsystem, so this one must survive the device's own start and
    // stop.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        AudioDevice device;
        ASSERT_TRUE(device.open()) << device.message();
        device.close();
        ASSERT_TRUE(device.open()) << "reopens after a close";
        exerciseControls(device);
        EXPECT_TRUE(waitForFrames(device, AudioDevice::kBufferFrames));
    } // destroyed while open
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    SDL_Quit();
}

TEST(AudioDevice, TheDefaultDeviceOpensOrExplainsWhyNot) {
    // On CI there is no sound card: whichever way it goes, no crash and one line for the log.
    useDriver(nullptr);
    AudioDevice device;
    device.setMasterVolume(0.0f); // a developer's speakers stay quiet
    const bool opened = device.open();
    EXPECT_EQ(device.isOpen(), opened);
    EXPECT_FALSE(device.message().empty());
    exerciseControls(device);
    device.close();
}

} // namespace
} // namespace sky
