#include "scripts/gameplay/ParkBtnAction.h"

#include <array>
#include <string>

#include "scripts/flow/Routes.h"
#include "scripts/gameplay/LevelInPlay.h"
#include "scripts/gameplay/LevelRun.h"
#include "scripts/gameplay/PassengerWalkers.h"

namespace sky {

const ScriptType& ParkBtnAction::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<ParkBtnAction>("ParkBtnAction")
                                       .field("ParkCamera", &ParkBtnAction::ParkCamera)
                                       .required()
                                       .field("door", &ParkBtnAction::door)
                                       .required()
                                       .field("FlightCam", &ParkBtnAction::FlightCam)
                                       .required()
                                       .field("Flight", &ParkBtnAction::Flight)
                                       .required()
                                       .field("flightRotation", &ParkBtnAction::flightRotation)
                                       .required()
                                       .field("FlightFinalPos", &ParkBtnAction::FlightFinalPos)
                                       .required()
                                       .field("CompleteParking", &ParkBtnAction::CompleteParking)
                                       .field("PickupParking", &ParkBtnAction::PickupParking)
                                       .op("ParkBtn", &ParkBtnAction::ParkBtn)
                                       .op("StartAnimations", &ParkBtnAction::StartAnimations)
                                       .op("DoorCloseAnim", &ParkBtnAction::DoorCloseAnim)
                                       .op("EnableMovement", &ParkBtnAction::EnableMovement)
                                       .op("DropBtn", &ParkBtnAction::DropBtn)
                                       .op("StartDropAnimations", &ParkBtnAction::StartDropAnimations)
                                       .op("LevelCompleteAnim", &ParkBtnAction::LevelCompleteAnim)
                                       .op("LevelComplete", &ParkBtnAction::LevelComplete)
                                       .build();
    return type;
}

namespace {

// Where each bus's door stands open and closed, in its parent's coordinates.
struct DoorTravel {
    const char* bus;
    float openX, openZ;
    float closedZ, closedX;
};
constexpr std::array<DoorTravel, 6> kDoors = {{
    {"Bus1", 1.1f, 3.61f, 4.24f, 1.0f},
    {"Bus2", 1.21f, 5.07f, 5.7f, 1.12f},
    {"Bus3", 0.95f, 2.56f, 3.19f, 0.82f},
    {"Bus4", 0.91f, 2.37f, 2.79f, 0.79f},
    {"Bus5", 1.1f, 3.4f, 3.9f, 0.97f},
    {"Bus6", 0.94f, 3.18f, 3.8f, 0.85f},
}};

const DoorTravel* doorOf(const std::string& bus) {
    for (const DoorTravel& d : kDoors)
        if (bus == d.bus) return &d;
    return nullptr;
}

// The departure's steps after the drop press: the drop-off's button goes, then the aircraft turns and leaves.
constexpr double kDropToStart = 0.9;
constexpr double kStartToTakeOff = 0.2;

void switchOffByName(Script& s, const char* name) {
    if (ObjectId o = s.find(name)) s.setActive(o, false);
}

} // namespace

void ParkBtnAction::start() {
    setActive(ParkCamera, false);
    setActive(FlightCam, false);
    const LevelInPlay& level = LevelInPlay::of(slots());
    CompleteParking = isValid(level.drop) ? level.drop : ObjectId{};
    if (CompleteParking) setActive(CompleteParking, false);
    PickupParking = isValid(level.pickup) ? level.pickup : ObjectId{};
    if (PickupParking) setActive(PickupParking, true);
}

void ParkBtnAction::moveDoor(uint8_t axis, float to, double delay, double duration) {
    MoveTweenDesc move;
    move.target = door;
    move.axes = axis;
    move.values = Vec3(to);
    move.local = true;
    move.delay = delay;
    move.duration = duration;
    moveTween(move);
}

void ParkBtnAction::ParkBtn() {
    // The button stays up until the start step hides it; a second press must not run the boarding twice
    // (the passengers would start their walk again from wherever they stand).
    if (boarding_) return;
    boarding_ = true;
    setActive(ParkCamera, true);
    openDoor();
    setKinematic(gameObject(), true);
    invoke("StartAnimations", 0.9);
    // A passenger rides in with the bus and gets off here while the two board; it leaves the bus first,
    // so that it stays on the pavement when the bus drives on.
    if (WalktoFlight* passenger = resolve(WalktoFlight::Instance(slots()))) {
        setParent(passenger->gameObject(), ObjectId{});
        passenger->StartWalkingtoFlightPoint1();
    }
}

void ParkBtnAction::StartAnimations() {
    switchOffByName(*this, "ParkButton");
    switchOffByName(*this, "ParkCollider");
    if (isValid(PickupParking)) setActive(PickupParking, false);
    invoke("EnableMovement", 10);
    if (WalktoBus* first = resolve(WalktoBus::Instance(slots())))
        first->StartWalkingtoBusPoint1();
    else
        log("error: ParkBtnAction finds no WalktoBus passenger to board");
    if (WalktoBus2* second = resolve(WalktoBus2::Instance(slots())))
        second->StartWalkingtoBusPoint1();
    else
        log("error: ParkBtnAction finds no WalktoBus2 passenger to board");
    invoke("DoorCloseAnim", 7);
}

void ParkBtnAction::openDoor() {
    if (const DoorTravel* d = doorOf(name(gameObject()))) {
        sound().play(Sound::DoorOpen);
        moveDoor(AxisX, d->openX, 0.1, 0.2);
        moveDoor(AxisZ, d->openZ, 0.3, 0.6);
    }
}

void ParkBtnAction::DoorCloseAnim() {
    if (const DoorTravel* d = doorOf(name(gameObject()))) {
        sound().play(Sound::DoorClose);
        moveDoor(AxisZ, d->closedZ, 0.1, 0.6);
        moveDoor(AxisX, d->closedX, 0.7, 0.2);
    }
}

void ParkBtnAction::EnableMovement() {
    // A bus already departing (drop pressed during the boarding) stays where it is.
    if (!departing_) setKinematic(gameObject(), false);
    setActive(ParkCamera, false);
    if (isValid(CompleteParking)) setActive(CompleteParking, true);
}

void ParkBtnAction::DropBtn() {
    // One departure per attempt: a second press before the button goes would restart the aircraft.
    if (departing_) return;
    departing_ = true;
    finishLevelRun(*this, gameObject());
    setKinematic(gameObject(), true);
    invoke("StartDropAnimations", kDropToStart);
    // The passengers step out and hurry up the aircraft's steps, beside the stand, as it gets ready to go.
    openDoor();
    if (BoardAircraft* boarding = resolve(BoardAircraft::Instance(slots())))
        boarding->Begin(gameObject(), kDropToStart + kStartToTakeOff);
}

void ParkBtnAction::StartDropAnimations() {
    switchOffByName(*this, "DropButton");
    switchOffByName(*this, "DropCollider");
    invoke("LevelCompleteAnim", kStartToTakeOff);
}

void ParkBtnAction::LevelCompleteAnim() {
    setRotation(Flight, rotation(flightRotation));
    setActive(FlightCam, true);
    MoveTweenDesc fly;
    fly.target = Flight;
    fly.axes = AxisXYZ;
    fly.values = position(FlightFinalPos);
    fly.duration = 6;
    moveTween(fly);
    invoke("LevelComplete", 3);
}

void ParkBtnAction::LevelComplete() {
    go(*this, routes::levelComplete());
    log("Level Complete");
}

} // namespace sky
