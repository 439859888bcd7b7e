#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// On a bus's park camera: when the boarding switches it on, it stands where it sees the door and the
// passengers on their way to it, wherever the bus stopped in the bay, and clear of the town's props (the
// shelter's roof, a tree's crown, a lamp post): blocked where it would stand, it tries higher up and
// nearer the bus until its view of the door and of each walker is clear.
class ParkCameraPlace : public ScriptOf<ParkCameraPlace, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId Door; // where the passengers step in (the bus's Climbingpoint1)

    static constexpr float kClearance = 0.5f; // metres kept from a prop
    void awake() override;

  private:
    bool sees(Vec3 eye, Vec3 point) const;
    bool seesWalker(Vec3 eye, Vec3 head) const;
};

} // namespace sky
