#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// Degrees from a heading to a point, on the ground: 0 straight ahead, positive to the right, 180 behind.
float bearingDegrees(Vec3 from, Quat heading, Vec3 to);

// The way to the current goal along the streets, on the HUD: the pick-up stop while its marker shows,
// then the drop-off once its marker shows. The route is worked out from the town's lanes when the goal
// changes and again when the bus strays from it; the mini-map draws it (DrivingRoute). Where the level
// names a place the way should pass (a roundabout it is built round), the route goes by it until the bus
// has passed it or taken a way of its own. The arrow along
// the top slides toward the side the next turn lies on and points at it, a turn beside or behind the
// bus pins it to the screen's edge; under it, the metres left along the route. A sign shows while the
// bus drives against its lane. All hidden while the bus is frozen (boarding, departing).
class GoalArrow : public ScriptOf<GoalArrow, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId Arrow;               // the image that turns and slides
    ObjectId DistanceText;        // metres to the goal along the route, under the arrow
    ObjectId WrongWay;            // shown while the bus drives against its lane
    ObjectId View;                // the driving camera: the arrow points as the player sees (else the bus)
    float HalfWidth = 700;        // reference pixels from the middle to either end of the slide
    float AheadDegrees = 40;      // a goal this far to a side sits at that end
    float IconRoll = 90;          // the roll at which the arrow's icon points up the screen
    float Stray = 15;             // metres off the route before it is worked out again
    float WrongWaySeconds = 1.5f; // against the lane this long, moving, before the sign shows

    void update() override;
    void onDestroy() override;

  private:
    void show(bool on);
    void showWrongWay(bool on);
    void plan(Vec3 bus, Vec3 goal, Quat heading);
    LaneGraph graph_;
    bool graphBuilt_ = false;
    ObjectId routedGoal_;
    ObjectId via_;       // the place the way to the goal still passes; none once passed or left
    float viaAlong_ = 0; // metres along the route to it
    int shownMetres_ = -1;
    int shown_ = -1, wrongWayShown_ = -1;
    double againstSince_ = -1;
    double plannedAt_ = 0;
};

} // namespace sky
