#include "scripts/gameplay/Traffic.h"

#include <algorithm>
#include <cmath>

namespace sky {

const ScriptType& CarDriving::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<CarDriving>("CarDriving")
                                       .field("mt_endPoint", &CarDriving::mt_endPoint)
                                       .required()
                                       .field("mv_startPoint", &CarDriving::mv_startPoint)
                                       .required()
                                       .field("mb_moveBack", &CarDriving::mb_moveBack)
                                       .field("mf_carSpeed", &CarDriving::mf_carSpeed)
                                       .field("_startDist", &CarDriving::_startDist)
                                       .field("CarBody", &CarDriving::CarBody)
                                       .op("CarDrive", &CarDriving::CarDrive)
                                       .build();
    return type;
}

void CarDriving::start() {
    mb_moveBack = false;
    pace_ = mf_carSpeed;
    gap_ = std::numeric_limits<float>::infinity();
    blockedBy_ = {};
    waited_ = 0;
    honked_ = false;
    headed_ = false;
    // The cars of a level look on different frames, so no one frame pays for all their looks.
    framesToLook_ = 1 + int(gameObject().index % kLookEvery);
}

void CarDriving::update() {
    if (!isValid(mt_endPoint) || !isValid(mv_startPoint)) {
        if (!routeMissing_) log("error: CarDriving on " + name(gameObject()) + " has no route to drive");
        routeMissing_ = true;
        return;
    }
    // Each place is read once a frame: reading a world position composes the object's parent chain.
    Vec3 start = position(mv_startPoint), end = position(mt_endPoint);
    _startDist = glm::distance(start, end);
    drive(start, end);
}

void CarDriving::CarDrive() {
    drive(position(mv_startPoint), position(mt_endPoint));
}

void CarDriving::drive(Vec3 start, Vec3 end) {
    ObjectId car = gameObject();
    Vec3 here = position(car);
    Vec3 goal = end;
    bool wasBack = mb_moveBack;
    if (!(glm::distance(here, end) > kArrivalRadius && !mb_moveBack)) {
        mb_moveBack = true;
        if (glm::distance(here, end) < _startDist) {
            goal = start;
        } else {
            // Back at (or just past) the start: one frame without motion, then off to the end again.
            mb_moveBack = false;
            return;
        }
    }
    // Turned to the goal, looking ahead from there, and moved on: one placement write. Driving straight
    // at its goal, it keeps its heading until the goal changes, lies behind it (a long step went past it)
    // or something else puts the car elsewhere.
    Vec3 toGoal(goal.x - here.x, 0, goal.z - here.z);
    if (!headed_ || goal != headedFor_ || glm::dot(toGoal, ahead_) <= 0 ||
        glm::distance(here, wentTo_) > kOffItsLine) {
        heading_ = lookRotation(toGoal);
        ahead_ = forwardOf(heading_);
    }
    headed_ = true;
    headedFor_ = goal;
    Quat turn = heading_;
    float dt = float(deltaTime());
    if (!isValid(CarBody)) {
        pace_ = mf_carSpeed;
    } else {
        if (wasBack != mb_moveBack) framesToLook_ = 0; // turned round: what was ahead is behind now
        pace_ = givenWay(dt, turn);
    }
    wentTo_ = here + turn * Vec3(0, 0, -pace_ * dt); // forward is -Z
    setPlacement(car, wentTo_, turn);
}

// The speed from which it can still stop kStandOff short of what it last saw, braking at kBraking,
// reached from below at kPickUp and never above its own.
float CarDriving::givenWay(float dt, Quat turn) {
    if (dt <= 0) return pace_;
    if (--framesToLook_ <= 0) {
        look(turn);
        framesToLook_ = kLookEvery;
    }
    float room = std::max(0.0f, gap_ - kStandOff);
    float pace = std::min({mf_carSpeed, pace_ + kPickUp * dt, std::sqrt(2 * kBraking * room)});
    pace = std::max(pace, 0.0f);
    gap_ -= pace * dt; // till the next look, what it saw is taken to stand still
    pace_ = pace;
    waitFor(dt);
    return pace;
}

void CarDriving::look(Quat turn) {
    ObjectId car = gameObject();
    Vec3 ahead = forwardOf(turn);
    float reach = mf_carSpeed * mf_carSpeed / (2 * kBraking) + kStandOff + kMargin;
    Vec3 nose = position(CarBody) + Vec3(0, kMidHeight, 0) + ahead * kHalfLength;
    RaycastHit hit =
        boxCast(nose, nose + ahead * reach, Vec3(kHalfWidth, kHalfHeight, 0.05f), turn, kGiveWayTo, car);
    gap_ = std::numeric_limits<float>::infinity();
    blockedBy_ = {};
    if (!hit.hit) return;
    // Two cars nose to side at a junction would each wait for the other: the one waited for goes on.
    const CarDriving* other = resolve(ScriptHandle<CarDriving>{hit.body});
    if (other && other->blockedBy_ == car) return;
    gap_ = hit.distance;
    blockedBy_ = hit.body;
}

// Behind a bus that stands in its way it waits a while, then sounds its horn, once for each wait.
void CarDriving::waitFor(float dt) {
    if (pace_ > 0 || !blockedBy_) {
        waited_ = 0;
        honked_ = false;
        return;
    }
    waited_ += dt;
    if (honked_ || waited_ < kHornAfter || tag(blockedBy_) != "Player") return;
    if (glm::length(velocity(blockedBy_)) > kStandingBus) return;
    honked_ = true;
    sound().play(Sound::Horn);
}

const ScriptType& WheelRotation::scriptTypeInfo() {
    static const ScriptType type =
        ScriptTypeBuilder<WheelRotation>("WheelRotation").field("Car", &WheelRotation::Car).build();
    return type;
}

void WheelRotation::update() {
    float dt = float(deltaTime());
    float rate = Car ? rolling(dt) : kDegreesPerSecond;
    float step = rate * dt;
    if (step == 0) return;
    // A car going at its pace turns its wheels by the same step frame after frame: that turn is made once.
    if (step != step_) {
        step_ = step;
        turn_ = quatFromYawPitchRoll(Vec3(0, step, 0)); // pitch: about its own x
    }
    rotate(gameObject(), turn_);
}

// Degrees a second for how fast the car goes: its own pace while it drives itself, else how far it went
// since the last frame (the menu's bus on its tween).
float WheelRotation::rolling(float dt) {
    const CarDriving* car = resolve(ScriptHandle<CarDriving>{Car});
    if (!car || !(car->mf_carSpeed > 0)) return 0;
    if (car->enabled()) {
        carSeen_ = false;
        return kDegreesPerSecond * (car->pace() / car->mf_carSpeed);
    }
    Vec3 at = position(Car);
    float moved = carSeen_ ? glm::distance(at, carWas_) : 0;
    carWas_ = at;
    carSeen_ = true;
    return dt > 0 ? kDegreesPerSecond * std::min(moved / dt / car->mf_carSpeed, kMostRate) : 0;
}

} // namespace sky
