#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// Degrees from a heading to a point, on the ground: 0 straight ahead, positive to the right, 180 behind.
float bearingDegrees(Vec3 from, Quat heading, Vec3 to);

// A pointer along the top of the HUD to the current goal: the pick-up stop while its marker shows, then
// the drop-off once its marker shows. The arrow slides toward the side the goal lies on and points at
// it; a goal beside or behind the bus pins it to the screen's edge, so it never leaves the screen.
// Hidden while the bus is frozen (boarding, departing).
class GoalArrow : public ScriptOf<GoalArrow, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId Arrow;          // the image that turns and slides
    ObjectId DistanceText;   // metres to the goal, under the arrow
    ObjectId View;           // the driving camera: the arrow points as the player sees (else the bus)
    float HalfWidth = 700;   // reference pixels from the middle to either end of the slide
    float AheadDegrees = 40; // a goal this far to a side sits at that end
    float IconRoll = 90;     // the roll at which the arrow's icon points up the screen

    void update() override;

  private:
    void show(bool on);
    int shownMetres_ = -1;
    int shown_ = -1;
};

} // namespace sky
