#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The attract scene behind the menu's buttons, run once per visit on fixed delays: the bus drives up to
// Point2, the camera takes its second view, the aircraft rolls out and climbs away, and at last camera
// and bus jump to the shuttle route, where the bus's own CarDriving takes over with the camera aboard.
// Sits on the bus it moves.
class MenuBusAnim : public ScriptOf<MenuBusAnim, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    static constexpr double kBusDrive = 8;     // seconds to Point2
    static constexpr double kCamGlide = 2.5;   // seconds to CamFinalPos
    static constexpr double kFlightLeg = 5;    // seconds, each of the aircraft's two legs
    static constexpr double kToChangeCam = 6;  // from the first frame
    static constexpr double kToFlightLeg1 = 8; // from the first frame, as the bus arrives
    static constexpr double kToShuttle = 3;    // from the start of the second leg
    static constexpr Vec3 kFlightLeg1Target{-392.9f, 3.1f, -142.4f}; // in the aircraft's parent's frame

    ObjectId Point2;
    ObjectId Flight;
    ObjectId FlightPoint2;
    ObjectId lookpoint2;
    ObjectId Cam;
    ObjectId CamFinalPos;
    ObjectId BusStPoint;
    ObjectId CamPos;

    void start() override;
    void MovetoPoint1();
    void ChangeCam();
    void MovetoFlightPoint1();
    void MovetoFlightPoint2();
    void ChangeBusPosition();
};

} // namespace sky
