#include "scripts/gameplay/PassengerWalkers.h"

namespace sky {

void Walker::walk(const WalkLeg& leg) {
    ObjectId destination = find(leg.destination);
    if (ObjectId look = find(leg.look))
        lookAt(gameObject(), position(look));
    else
        log(std::string("error: ") + scriptType().name + " finds no point \"" + leg.look + "\" to face");
    playAnimation(gameObject(), "walk");
    if (destination) {
        MoveTweenDesc move;
        move.target = gameObject();
        move.axes = AxisXYZ;
        move.values = position(destination);
        move.duration = leg.duration;
        moveTween(move);
    } else {
        log(std::string("error: ") + scriptType().name + " finds no point \"" + leg.destination +
            "\" to walk to");
    }
    if (leg.next) invoke(leg.next, leg.after);
}

void BoardingWalker::StartWalkingtoBusPoint1() {
    // A boarding passenger is no pedestrian to run over any more.
    setTag(gameObject(), "Untagged");
    walk({"Climbingpoint1", "Climbingpoint1", walktofirstpoint, "StartWalkingtoBusPoint2", walktofirstpoint});
}

void BoardingWalker::StartWalkingtoBusPoint2() {
    walk({"Climbinglookpoint2", "Climbingpoint2", 3, "StartWalkingtoBusPoint3", 3});
}

void BoardingWalker::StartWalkingtoBusPoint3() {
    walk({"Climbingpoint3", "Climbingpoint3", lastLegSeconds(), "ChangeParent", 3});
}

void BoardingWalker::ChangeParent() {
    destroy(gameObject());
}

namespace {
template <class T> ScriptTypeBuilder<T> boardingType(const char* name) {
    return std::move(ScriptTypeBuilder<T>(name)
                         .field("walktofirstpoint", &T::walktofirstpoint)
                         .required()
                         .op("StartWalkingtoBusPoint1", &T::StartWalkingtoBusPoint1)
                         .op("StartWalkingtoBusPoint2", &T::StartWalkingtoBusPoint2)
                         .op("StartWalkingtoBusPoint3", &T::StartWalkingtoBusPoint3)
                         .op("ChangeParent", &T::ChangeParent));
}
} // namespace

ScriptHandle<WalktoBus>& WalktoBus::Instance(GameSlots& game) {
    return game.get<ScriptHandle<WalktoBus>>();
}
ScriptHandle<WalktoBus2>& WalktoBus2::Instance(GameSlots& game) {
    return game.get<ScriptHandle<WalktoBus2>>();
}
ScriptHandle<WalktoFlight>& WalktoFlight::Instance(GameSlots& game) {
    return game.get<ScriptHandle<WalktoFlight>>();
}

const ScriptType& WalktoBus::scriptTypeInfo() {
    static const ScriptType type = boardingType<WalktoBus>("WalktoBus").build();
    return type;
}
void WalktoBus::awake() {
    Instance(slots()) = handleOf(*this);
}

const ScriptType& WalktoBus2::scriptTypeInfo() {
    static const ScriptType type = boardingType<WalktoBus2>("WalktoBus2").build();
    return type;
}
void WalktoBus2::awake() {
    Instance(slots()) = handleOf(*this);
}

const ScriptType& WalktoFlight::scriptTypeInfo() {
    static const ScriptType type =
        ScriptTypeBuilder<WalktoFlight>("WalktoFlight")
            .field("LookatPas", &WalktoFlight::LookatPas)
            .field("cam", &WalktoFlight::cam)
            .op("StartWalkingtoFlightPoint1", &WalktoFlight::StartWalkingtoFlightPoint1)
            .op("StartWalkingtoFlightPoint2", &WalktoFlight::StartWalkingtoFlightPoint2)
            .op("StartWalkingtoFlightPoint3", &WalktoFlight::StartWalkingtoFlightPoint3)
            .op("StartWalkingtoFlightPoint4", &WalktoFlight::StartWalkingtoFlightPoint4)
            .op("StartWalkingtoFlightPoint5", &WalktoFlight::StartWalkingtoFlightPoint5)
            .op("StartWalkingtoFlightPoint6", &WalktoFlight::StartWalkingtoFlightPoint6)
            .op("StartWalkingtoFlightPoint7", &WalktoFlight::StartWalkingtoFlightPoint7)
            .op("LookatPassengers", &WalktoFlight::LookatPassengers)
            .build();
    return type;
}

void WalktoFlight::awake() {
    LookatPas = 0;
    Instance(slots()) = handleOf(*this);
}

void WalktoFlight::lateUpdate() {
    // A camera that went away since it was found is simply no longer turned.
    if (LookatPas == 1 && isValid(cam)) lookAt(cam, position(gameObject()));
}

void WalktoFlight::StartWalkingtoFlightPoint1() {
    walk({"Climbingpoint2", "Climbingpoint2", 3, "StartWalkingtoFlightPoint2", 3});
}
void WalktoFlight::StartWalkingtoFlightPoint2() {
    walk({"Climbingdownlookpoint2", "Climbingpoint1", 2, "StartWalkingtoFlightPoint3", 2});
}
void WalktoFlight::StartWalkingtoFlightPoint3() {
    walk({"Climbingdownpointlook3", "Climbingdownpoint3", 1, "StartWalkingtoFlightPoint4", 1});
    invoke("LookatPassengers", 1);
}
void WalktoFlight::StartWalkingtoFlightPoint4() {
    walk({"Climbingdownpointlook4", "Climbingdownpoint4", 3, "StartWalkingtoFlightPoint5", 3});
}
void WalktoFlight::StartWalkingtoFlightPoint5() {
    walk({"Climbingdownpoint5", "Climbingdownpoint5", 8, "StartWalkingtoFlightPoint6", 8});
}
void WalktoFlight::StartWalkingtoFlightPoint6() {
    // The next leg starts halfway through this one and takes over from where the passenger stands.
    walk({"Climbingdownpointlook6", "Climbingdownpoint6", 6, "StartWalkingtoFlightPoint7", 3});
}
void WalktoFlight::StartWalkingtoFlightPoint7() {
    walk({"Climbingdownpointlook7", "Climbingdownpoint7", 6, nullptr, 0});
}

void WalktoFlight::LookatPassengers() {
    cam = find("ParkCamera");
    if (!cam) log("error: WalktoFlight finds no camera \"ParkCamera\" to follow the passenger with");
    LookatPas = 1;
}

} // namespace sky
