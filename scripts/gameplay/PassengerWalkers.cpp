/*
 * Walks passengers between bus and aircraft in two ways. Boarding and arriving passengers run as
 * chains of timed legs: each step calls walk, which starts a tween and schedules the following
 * step by name, so the delay, not the arrival, moves the chain on. BoardAircraft instead measures
 * one path and, at every update, derives each passenger's place on it from the time since Begin.
 * The concrete classes store their handles in game slots in awake, which has to run before
 * ParkBtnAction looks them up to start a walk.
 */
#include "scripts/gameplay/PassengerWalkers.h"

#include <algorithm>
#include <string>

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
    // Scheduled whether or not the move started, so a missing destination leaves the timing of the
    // later legs as it is. A delay shorter than the duration starts the next leg before this one
    // has arrived.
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
    // The passenger is removed 3 s into this leg whatever its length: WalktoBus is still 2 s short
    // of the end of its 5 s move, while WalktoBus2 arrives after 2 s and stands for one more.
    walk({"Climbingpoint3", "Climbingpoint3", lastLegSeconds(), "ChangeParent", 3});
}

void BoardingWalker::ChangeParent() {
    destroy(gameObject());
}

namespace {
// The op names match the strings that the boarding steps hand to walk for invoke, so the two have
// to change together.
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

// The seven legs start 0, 3, 5, 6, 9, 17 and 20 s after this call, and the last move ends at 26 s.
void WalktoFlight::StartWalkingtoFlightPoint1() {
    walk({"Climbingpoint2", "Climbingpoint2", 3, "StartWalkingtoFlightPoint2", 3});
}
void WalktoFlight::StartWalkingtoFlightPoint2() {
    walk({"Climbingdownlookpoint2", "Climbingpoint1", 2, "StartWalkingtoFlightPoint3", 2});
}
void WalktoFlight::StartWalkingtoFlightPoint3() {
    walk({"Climbingdownpointlook3", "Climbingdownpoint3", 1, "StartWalkingtoFlightPoint4", 1});
    // Due at the same moment as the fourth leg, so the camera starts following when the passenger
    // sets off on it.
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

const ScriptType& BoardAircraft::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<BoardAircraft>("BoardAircraft")
                                       .field("Passengers", &BoardAircraft::Passengers)
                                       .required()
                                       .field("Route", &BoardAircraft::Route)
                                       .required()
                                       .field("pace", &BoardAircraft::pace)
                                       .field("spacing", &BoardAircraft::spacing)
                                       .field("Steps", &BoardAircraft::Steps)
                                       .build();
    return type;
}

ScriptHandle<BoardAircraft>& BoardAircraft::Instance(GameSlots& game) {
    return game.get<ScriptHandle<BoardAircraft>>();
}

void BoardAircraft::awake() {
    Instance(slots()) = handleOf(*this);
}

void BoardAircraft::Begin(ObjectId bus, double secondsLeft) {
    if (began_ >= 0) return;
    path_.clear();
    if (ObjectId door = child(bus, "Climbingpoint1"))
        path_.push_back(position(door));
    else
        log("error: BoardAircraft finds no point \"Climbingpoint1\" on the bus to leave it by");
    for (ObjectId o : Route)
        if (isValid(o)) path_.push_back(position(o));
    // Two points make the shortest walk, and place relies on having them. With the door missing,
    // two valid Route points still suffice and the walk starts at the first. A refusal leaves
    // began_ below 0, so update does nothing.
    if (path_.size() < 2 || pace <= 0) {
        log("error: BoardAircraft has no way to walk to the aircraft");
        return;
    }
    length_ = 0;
    for (size_t i = 1; i < path_.size(); ++i)
        length_ += glm::length(path_[i] - path_[i - 1]);
    began_ = time();
    // The deadline overrides the walking. With 1.1 s left and the default pace and spacing, the
    // first passenger gets at most 2.2 m along the path, the second 1.3 m and the third 0.4 m; a
    // fourth would need 1.35 s to leave the door and never appears.
    aboardAt_ = began_ + std::max(0.0, secondsLeft);
    for (ObjectId p : Passengers)
        setTag(p, "Untagged"); // no pedestrian for the bus to hit
    update();
}

void BoardAircraft::update() {
    if (began_ < 0 || aboard_) return;
    // A tenth of a millisecond, or of a millimetre, either way takes up the sums of frame times.
    if (time() >= aboardAt_ - 1e-4) {
        goAboard();
        return;
    }
    // The first leaves the door at the press; each of the others follows the one before by the spacing.
    const double walked = pace * (time() - began_);
    bool anyOut = false;
    for (size_t k = 0; k < Passengers.size(); ++k) {
        const double along = walked - spacing * double(k);
        const bool onTheWay = along > -1e-4 && along < length_ - 1e-4;
        // Only the far end is tested, so passengers still waiting in the bus (along below 0) count
        // as out too; otherwise a short path could end the walk before the last one had left. With
        // no passengers it stays false and the walk ends at once.
        anyOut = anyOut || along < length_ - 1e-4;
        ObjectId p = Passengers[k];
        // Acting only on a change starts the animation once, when the passenger appears, and not
        // again every frame.
        if (onTheWay != activeSelf(p)) {
            setActive(p, onTheWay);
            if (onTheWay) playAnimation(p, "walk");
        }
        if (onTheWay) place(k, std::max(0.0, along));
    }
    if (!anyOut) goAboard();
}

void BoardAircraft::goAboard() {
    aboard_ = true;
    for (ObjectId p : Passengers)
        setActive(p, false);
    if (isValid(Steps)) setParent(Steps, ObjectId{});
}

// Finds the leg that holds the distance by taking off the length of each leg passed. On legs of 3
// m and 4 m, along = 5 leaves 2 m on the second, so t is 0.5. The last leg is never taken off; its
// t is capped at 1, which keeps the passenger from overshooting the end.
void BoardAircraft::place(size_t passenger, double along) {
    size_t leg = 1;
    double legLength = 0;
    for (; leg < path_.size(); ++leg) {
        legLength = glm::length(path_[leg] - path_[leg - 1]);
        if (along <= legLength || leg + 1 == path_.size()) break;
        along -= legLength;
    }
    const Vec3 from = path_[leg - 1], to = path_[leg];
    const float t = legLength > 0 ? float(std::min(1.0, along / legLength)) : 1.0f;
    ObjectId p = Passengers[passenger];
    setPosition(p, from + (to - from) * t);
    // Upright on the steps too: the passenger faces where it goes, level.
    Vec3 ahead = to - from;
    ahead.y = 0;
    // A vertical or zero-length leg gives no level direction, so the passenger keeps its previous
    // facing.
    if (glm::length(ahead) > 1e-3f) lookAt(p, position(p) + ahead);
}

} // namespace sky
