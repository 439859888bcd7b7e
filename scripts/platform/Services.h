#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/ui/DriveInput.h"

namespace sky {

// Advertising: prepares and shows full-screen advertisements by placement name. Implementations never
// block and never throw; a failure stays inside the gateway.
struct AdsSettings {
    std::string appKey = "skyport-demo-app-key";
    std::string interstitialId = "skyport-interstitial";
    std::string defaultPlacement = "default";
};

class AdsGateway {
  public:
    virtual ~AdsGateway() = default;
    virtual void start(const AdsSettings& settings) = 0;
    virtual void prepare() = 0;
    virtual void show(const std::string& placement) = 0;
};

// The offline gateway the game ships with: it reaches no network and records what was asked.
class OfflineAds : public AdsGateway {
  public:
    void start(const AdsSettings& settings) override;
    void prepare() override { ++prepared; }
    void show(const std::string& placement) override { placements.push_back(placement); }

    bool started = false;
    int prepared = 0;
    std::vector<std::string> placements;

  private:
    AdsSettings settings_;
};

// Opens web addresses in the desktop's browser (the desktop's opener lives with the executable).
class AddressOpener {
  public:
    virtual ~AddressOpener() = default;
    // Returns false (and says why in `error`) when the address was not opened.
    virtual bool open(const std::string& address, std::string& error) = 0;
};

// Only plain http and https addresses, without spaces or control characters, are ever opened.
bool isWebAddress(const std::string& address);

// Records addresses instead of opening them (headless runs, tests).
class RecordingOpener : public AddressOpener {
  public:
    bool open(const std::string& address, std::string& error) override;
    std::vector<std::string> opened;
};

// The game's sounds. The music plays on its own; everything is under the global audio volume.
// The audio layer plays them as they are; a new one goes in both lines below.
enum class Sound {
    Click,
    DoorOpen,
    DoorClose,
    Crash,
    Horn,
    Complete,
    Fail,
    AirBrake,
    ReverseBeep,
    Scrape,
    Star
};
inline constexpr std::array kAllSounds = {
    Sound::Click, Sound::DoorOpen, Sound::DoorClose,   Sound::Crash,  Sound::Horn, Sound::Complete,
    Sound::Fail,  Sound::AirBrake, Sound::ReverseBeep, Sound::Scrape, Sound::Star};
static_assert(
    [] {
        for (size_t i = 0; i < kAllSounds.size(); ++i)
            if (kAllSounds[i] != Sound(i)) return false;
        return true;
    }(),
    "kAllSounds lists every sound once, in the enum's order");

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // `volume01` scales the effect (a light scrape against a hard one); 1 is its full level.
    virtual void play(Sound sound, float volume01) = 0;
    void play(Sound sound) { play(sound, 1); }
    // The bus's engine: on or off, speed and throttle from 0 to 1.
    virtual void setEngine(bool on, float speed01, float throttle01) = 0;
};

// Keeps what was played (headless runs, tests).
class RecordingSound : public SoundPlayer {
  public:
    using SoundPlayer::play;
    void play(Sound sound, float volume01) override {
        played.push_back(sound);
        volumes.push_back(volume01);
    }
    void setEngine(bool on, float speed01, float) override {
        engineOn = on;
        engineSpeed = speed01;
    }
    std::vector<Sound> played;
    std::vector<float> volumes; // of each played sound, in the same order
    bool engineOn = false;
    float engineSpeed = 0;
};

// Game-wide settings that are not progress: where the publisher's page is, the advertising settings,
// the audio volume and the vehicle's mobile control mode, which all outlive scene loads.

// The kind of controls the player last used: the help page speaks of those.
enum class InputKind { Touch, Keys, Pad };

struct GameSettings {
    AdsSettings ads;
    std::string publisherPage = "https://skyport-shuttle.example/games";
    float audioVolume = 1;
    ControlMode controlMode = ControlMode::SteeringWheel;
    InputKind lastInput = InputKind::Keys; // set by the window as input comes in
};

} // namespace sky
