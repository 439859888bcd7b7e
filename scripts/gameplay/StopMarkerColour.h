#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// On a stop's trigger: tints the stop's marker while the player's bus stands inside, so the player sees
// that the park button will work.
class StopMarkerColour : public ScriptOf<StopMarkerColour, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    // Trigger reports come every physics step; a bus not reported for this long has left.
    static constexpr double kStayGrace = 0.1;

    std::vector<ObjectId> Marker; // the meshes to tint
    Vec3 Inside{0.2f, 0.85f, 0.3f};
    Vec3 Outside{1.0f, 0.75f, 0.1f};

    void start() override;
    void update() override;
    void onTriggerStay(ObjectId other) override;
    void onTriggerExit(ObjectId other) override;

  private:
    void paint(bool inside);
    double lastStay_ = -1e9;
    int painted_ = -1; // 0 outside, 1 inside, -1 not yet
};

} // namespace sky
