#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// On each bus: the boarding sequence at the pick-up stop (park button) and the departure at the
// drop-off (drop button).
class ParkBtnAction : public ScriptOf<ParkBtnAction, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId ParkCamera;
    ObjectId door; // moved in its parent's coordinates
    ObjectId FlightCam;
    ObjectId Flight;
    ObjectId flightRotation;
    ObjectId FlightFinalPos;
    ObjectId CompleteParking; // the drop-off marker, the level's in play on the first frame
    ObjectId PickupParking;   // the pick-up marker, likewise

    void start() override;

    // Boarding.
    void ParkBtn();
    void StartAnimations();
    void DoorCloseAnim();
    void EnableMovement();

    // Departure.
    void DropBtn();
    void StartDropAnimations();
    void LevelCompleteAnim();
    void LevelComplete();

  private:
    void moveDoor(uint8_t axis, float to, double delay, double duration);
    void openDoor();
    bool boarding_ = false;  // the park button has been pressed this attempt
    bool departing_ = false; // the drop button has been pressed this attempt
};

} // namespace sky
