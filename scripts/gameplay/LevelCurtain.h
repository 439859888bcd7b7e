#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// A plain cover over the gameplay HUD and view until the level controller has set the level up (a second
// after the scene starts), then faded out. Without it the player would see a second of the town from the
// camera's resting place, in the scene's default light, with no bus, before the level's own light and the
// bus snapped in; and a renderer would draw the whole town for nothing. The cover stays under the pause
// and help pages.
class LevelCurtain : public ScriptOf<LevelCurtain, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr double kFadeFor = 0.35; // seconds of game time

    ObjectId Cover; // a full-screen image, opaque in the scene data

    void start() override;
    void update() override;

  private:
    double fadeFrom_ = -1; // game time the fade began; below 0 while the cover waits
    float alpha_ = 1;      // the cover's own opacity when the fade began
    bool done_ = false;
};

} // namespace sky
