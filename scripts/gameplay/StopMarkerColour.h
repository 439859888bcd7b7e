#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// On a stop's trigger, beside its BusParkingCheck: tints the stop's marker while the player's bus stands
// parked in the bay, so the player sees that the park button will work.
class StopMarkerColour : public ScriptOf<StopMarkerColour, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    std::vector<ObjectId> Marker; // the meshes to tint
    Vec3 Inside{0.2f, 0.85f, 0.3f};
    Vec3 Outside{1.0f, 1.0f, 1.0f};

    void start() override;
    void update() override;

  private:
    void paint(bool inside);
    int painted_ = -1; // 0 outside, 1 inside, -1 not yet
};

} // namespace sky
