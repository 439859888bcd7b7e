#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// Shuttles its object between two points, level and always driving forwards (traffic cars, the menu's
// bus).
class CarDriving : public ScriptOf<CarDriving, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr float kArrivalRadius = 1.0f;

    ObjectId mt_endPoint;
    ObjectId mv_startPoint;
    bool mb_moveBack = false; // heading back to mv_startPoint
    float mf_carSpeed = 0;    // world units per second
    float _startDist = 0;     // between the two ends, measured every frame

    void start() override;
    void update() override;
    void CarDrive();

  private:
    bool routeMissing_ = false; // said once; the car then stands
};

// Spins a wheel about its own sideways axis.
class WheelRotation : public ScriptOf<WheelRotation, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr float kDegreesPerSecond = 200;

    void update() override;
};

} // namespace sky
