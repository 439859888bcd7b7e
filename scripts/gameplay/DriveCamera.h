#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The chase camera: behind and above the bus in play (LevelInPlay), turning with it, smoothed by a
// critically damped spring that behaves the same at any frame rate, and never behind a wall (a ray from
// the bus to where the camera would be stops it short). A crash (a sudden drop in the bus's speed) gives
// a small punch toward the bus that is gone within 0.2 s.
//
// It follows the bus where it is drawn this frame, between its physics steps, so the two never
// judder against each other. The camera it moves is the lowest of the scene's cameras, so the park
// and aircraft cameras take over while they are on.
class DriveCamera : public ScriptOf<DriveCamera, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    float distance = 11;    // metres behind the bus
    float height = 4.5f;    // metres above the ground under it
    float aimHeight = 1.8f; // looks at this point above the bus, ahead by lookAhead
    float lookAhead = 4;
    float stiffness = 3; // the spring's rate, per second: higher swings round tighter

    static constexpr float kWallMargin = 0.4f;   // kept clear of a wall, metres
    static constexpr double kPunchSeconds = 0.2; // a crash's punch is over by then

    void awake() override;
    void lateUpdate() override;
    ObjectId target() const { return target_; }
    float punch() const { return punch_; } // metres the crash punch moves the camera this frame
    // A hit to be felt (the bus against a wall or a post): a punch from 0 (none) to 1 (the biggest),
    // starting now unless a bigger one is still under way.
    void punch(float strength);
    // The chase camera of the running game, for the scripts that punch it.
    static ScriptHandle<DriveCamera>& Instance(GameSlots& game);

  private:
    float reachable(Vec3 from, Vec3 to) const;
    void notice(double dt);

    ObjectId target_;
    float yaw_ = 0, yawRate_ = 0; // the spring's state: the heading the camera looks along
    float reach_ = 0;             // metres from the aim point, short of walls
    float lastSpeed_ = 0;
    double punchStart_ = -1;
    float punchSize_ = 0;
    float punch_ = 0;
};

} // namespace sky
