#pragma once
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/DriveInput.h"
#include "engine/ui/UiLayout.h"

namespace sky {

// Marks a UI element as one of the on-screen driving controls.
enum class DriveControlKind { Wheel, Left, Right, Gas, Brake };
struct UiDriveControl : ComponentOf<UiDriveControl> {
    DriveControlKind kind = DriveControlKind::Gas;

    // Scene data "driveControl": {"kind": ...} (see engine/data/ComponentKeys.h).
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("kind", &UiDriveControl::kind, {"wheel", "left", "right", "gas", "brake"}).required();
    }
};

// The on-screen driving controls: a steering wheel the finger turns (its angle sets the steering,
// position control) that springs back when let go, or left and right arrows that ramp the steering
// while held; gas and brake pedals; any number of fingers at once. Shows the wheel or the arrows by the
// global control mode.
class DriveControls {
  public:
    static constexpr float kWheelMaxDegrees = 135; // wheel turn for full lock
    static constexpr float kArrowRampPerSecond = 2.5f;
    static constexpr float kReturnPerSecond = 4.0f; // arrows let go, and the wheel springing back

    // Switches the wheel or the arrows on to match the mode (call when the mode or the scene changes).
    static void showMode(World& world, ControlMode mode);
    // The same, letting go of every control held.
    void applyMode(World& world, ControlMode mode) {
        showMode(world, mode);
        releaseAll();
    }
    // Pointer events in screen pixels; return true when the control took the pointer (not a UI tap).
    bool down(const World& world, const UiLayout& layout, int pointer, Vec2 point);
    void move(int pointer, Vec2 point);
    void up(int pointer);
    void releaseAll() { fingers_.clear(); }
    // Advances the springs and ramps by `dt` real seconds, turns the wheel's image, writes the input.
    void update(World& world, const UiLayout& layout, float dt, DriveInput& out);

    float wheelDegrees() const { return wheelDegrees_; }

  private:
    struct Finger {
        int pointer;
        ObjectId control;
        DriveControlKind kind;
        Vec2 point;
        Vec2 wheelCenter{0.0f};
        float lastAngle = 0; // finger's angle around the wheel centre at its last move
        float turned = 0;    // degrees turned since touch, summed move by move so it never wraps
        float wheelAtGrab = 0;
    };
    bool held(DriveControlKind kind) const;
    static float angleAround(Vec2 center, Vec2 p);

    std::vector<Finger> fingers_;
    float wheelDegrees_ = 0;
    float arrowSteer_ = 0;
};

} // namespace sky
