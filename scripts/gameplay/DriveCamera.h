#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The driving camera, with two views the player switches between (SwitchView: the HUD's view button, the
// C key, the pad's Y), the choice kept until the gameplay scene is left:
// - the chase view: high behind the bus in play (LevelInPlay), far enough back that the whole bus and the
//   road well ahead of it are on screen, looking further ahead as the bus goes faster, turning with it
//   through a critically damped spring that behaves the same at any frame rate, and never behind a wall
//   (a ray from the bus to where the camera would be stops it short);
// - the cab view: the driver's seat, looking out through the windscreen.
// A crash (a sudden drop in the bus's speed) gives a small punch toward the bus that is gone within 0.2 s.
//
// It follows the bus where it is drawn this frame, between its physics steps, so the two never
// judder against each other. The camera it moves is the lowest of the scene's cameras, so the park
// and aircraft cameras take over while they are on, and the chosen view is back after them.
class DriveCamera : public ScriptOf<DriveCamera, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    enum class View { Chase, Cab };

    float distance = 7;              // metres behind the bus's tail
    float height = 6.5f;             // metres above the ground under it
    float aimHeight = 1.8f;          // walls are looked for from this point above the bus
    float lookAhead = 2;             // metres ahead of the bus's middle, on the road, at a standstill...
    float lookAheadPerSpeed = 0.35f; // ...and this much further per m/s of speed...
    float lookAheadMost = 9;         // ...up to here
    float stiffness = 3;             // the spring's rate, per second: higher swings round tighter

    static constexpr float kWallMargin = 0.4f;   // kept clear of a wall, metres
    static constexpr double kPunchSeconds = 0.2; // a crash's punch is over by then
    static constexpr float kLookRate = 1.2f;     // per second: how fast the look ahead follows the speed

    void awake() override;
    void lateUpdate() override;
    void SwitchView(); // chase to cab and back
    View view() const { return view_; }
    ObjectId target() const { return target_; }
    float punch() const { return punch_; } // metres the crash punch moves the camera this frame
    // A hit to be felt (the bus against a wall or a post): a punch from 0 (none) to 1 (the biggest),
    // starting now unless a bigger one is still under way.
    void punch(float strength);
    // The chase camera of the running game, for the scripts that punch it.
    static ScriptHandle<DriveCamera>& Instance(GameSlots& game);
    float lookingAhead() const { return look_; } // metres ahead of the bus's middle the chase view aims

  private:
    float reachable(Vec3 from, Vec3 to) const;
    void notice(double dt);
    void follow(bool fresh, float dt);
    Vec3 chase(Vec3 bus, bool fresh, float dt);
    void placeInCab(Vec3 bus);

    ObjectId target_;
    View view_ = View::Chase;
    float tail_ = 5, nose_ = -5;  // the bus's ends along its length, metres from its origin (+Z is back)
    float yaw_ = 0, yawRate_ = 0; // the spring's state: the heading the camera looks along
    float reach_ = 0;             // metres from the aim point, short of walls
    float look_ = 0;              // the look ahead now, following the speed
    float lastSpeed_ = 0;
    double punchStart_ = -1;
    float punchSize_ = 0;
    float punch_ = 0;
};

} // namespace sky
