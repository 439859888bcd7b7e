#include "scripts/gameplay/Traffic.h"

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
                                       .op("CarDrive", &CarDriving::CarDrive)
                                       .build();
    return type;
}

void CarDriving::start() {
    mb_moveBack = false;
}

void CarDriving::update() {
    if (!isValid(mt_endPoint) || !isValid(mv_startPoint)) {
        if (!routeMissing_) log("error: CarDriving on " + name(gameObject()) + " has no route to drive");
        routeMissing_ = true;
        return;
    }
    _startDist = glm::distance(position(mv_startPoint), position(mt_endPoint));
    CarDrive();
}

void CarDriving::CarDrive() {
    // Each place is read once: reading a world position composes the object's whole parent chain.
    ObjectId car = gameObject();
    Vec3 here = position(car), end = position(mt_endPoint);
    Vec3 goal = end;
    if (!(glm::distance(here, end) > kArrivalRadius && !mb_moveBack)) {
        mb_moveBack = true;
        if (glm::distance(here, end) < _startDist) {
            goal = position(mv_startPoint);
        } else {
            // Back at (or just past) the start: one frame without motion, then off to the end again.
            mb_moveBack = false;
            return;
        }
    }
    lookAt(car, Vec3(goal.x, here.y, goal.z));
    translate(car, Vec3(0, 0, -mf_carSpeed * float(deltaTime()))); // forward is -Z
}

const ScriptType& WheelRotation::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<WheelRotation>("WheelRotation").build();
    return type;
}

void WheelRotation::update() {
    rotate(gameObject(), Vec3(0, kDegreesPerSecond * float(deltaTime()), 0)); // pitch: about its own x
}

} // namespace sky
