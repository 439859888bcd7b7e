#pragma once
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/GameFiles.h"
#include "engine/core/Engine.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/DriveInput.h"
#include "engine/ui/UiLayout.h"
#include "engine/vehicle/VehicleSystem.h"
#include "scripts/platform/Services.h"

namespace sky {

class Autopilot;
class RetryingStore;

// The game put together: engine, store, scene files, script types and platform services. The window
// and the headless console both drive this same object.
class Game {
  public:
    explicit Game(GameOptions options);
    ~Game();

    // Opens the progress store, loads the start scene. False with a message when the game cannot start.
    bool boot(std::string& error);

    // One frame of game logic.
    void frame(double realSeconds);
    // Lays out the UI for a screen of this size (pixels); taps and drawing use the latest layout.
    void layoutUi(Vec2 screen);

    // Presses the button of the active object `name` (a unique name or a path, see ObjectLookup) the way
    // a tap at its centre would.
    // Returns "" when the press went through, else why not.
    std::string press(const std::string& name);
    // Runs the first visible button bound to one of these operations (keys that stand for buttons: Escape
    // for pause). False when the screen has none.
    bool pressButtonFor(std::initializer_list<std::string_view> ops);
    UiPointers& pointers() { return pointers_; }
    // A pointer came up: runs the button it completed, if any.
    void pointerUp(int pointer, Vec2 point);

    Engine& engine() { return engine_; }
    PhysicsWorld& physics() { return *physics_; }
    VehicleSystem& vehicles() { return *vehicles_; }
    ProgressStore& store() { return *store_; }
    OfflineAds& ads() { return ads_; }
    AddressOpener& opener() { return *opener_; }
    // The sounds go to `player` from now on (the window's audio device); recorded until then.
    void setSoundPlayer(SoundPlayer* player);
    SoundPlayer& sound() { return *sound_; }
    RecordingSound& recordedSound() { return recordedSound_; }
    // What the devices ask of the bus this frame; the vehicle reads it.
    DriveInput& driveInput() { return drive_; }
    // The console's `drive`: held until changed and taking the place of the devices; nullopt gives the
    // bus back to them, letting go of the held input first, so that without devices (headless) the bus
    // coasts as it does in a window with none pressed.
    void setDriveOverride(std::optional<DriveInput> input);
    Autopilot& autopilot() { return *autopilot_; }
    const UiLayout& layout() const { return layout_; }
    Vec2 screen() const { return screen_; }
    const GameOptions& options() const { return options_; }
    GameSettings& settings() { return options_.settings; }
    // Where the game found its files (set by boot).
    const GameFiles& files() const { return files_; }

  private:
    // "" when a tap at the element's centre reaches its button, else why not.
    std::string whyNotTappable(const UiLayout::Element& e) const;

    GameOptions options_;
    Engine engine_;
    std::unique_ptr<PhysicsWorld> physics_;   // steps with the engine, provides BodyControl
    std::unique_ptr<VehicleSystem> vehicles_; // after physics_: steps after it, goes before it
    ComponentParsers parsers_;
    std::unique_ptr<SceneFiles> scenes_;
    static constexpr double kStoreRetrySeconds = 1;
    std::unique_ptr<ProgressStore> store_;
    RetryingStore* retrying_ = nullptr; // store_ when it keeps refused writes
    double sinceRetry_ = 0;
    static constexpr double kHeapCheckSeconds = 1, kHeapSlackMb = 4;
    std::chrono::steady_clock::time_point heapCheckedAt_ = std::chrono::steady_clock::now();
    OfflineAds ads_;
    std::unique_ptr<AddressOpener> opener_;
    RecordingSound recordedSound_;
    SoundPlayer* sound_ = &recordedSound_;
    DriveInput drive_;
    std::optional<DriveInput> driveOverride_;
    uint64_t controlsShownIn_ = ~uint64_t(0); // the scene load whose on-screen controls match the mode
    ControlMode controlsShown_ = ControlMode::SteeringWheel;
    std::unique_ptr<Autopilot> autopilot_; // drives through driveOverride_ while on
    UiLayout layout_;
    UiPointers pointers_;
    Vec2 screen_{1920, 1080};
    GameFiles files_;
};

} // namespace sky
