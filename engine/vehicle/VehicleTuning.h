#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sky {

// How a bus drives, on a raycast vehicle: the chassis is the bus's own rigid body; four wheels are rays
// with springs. Forward is the bus's -Z. Defaults are a twelve-metre city bus of ten tonnes.
struct VehicleTuning : ComponentOf<VehicleTuning> {
    // Drive.
    float engineForce = 26000;  // newtons at the rear wheels together, at full throttle from rest
    float reverseForce = 14000; // newtons backwards
    float topSpeedKmh = 72;     // the engine gives nothing beyond it
    float reverseTopKmh = 15;
    float brakeDecel = 7.0f;    // metres per second squared at full brake
    float holdDecel = 1.5f;     // the light brake that holds a bus with no throttle from creeping
    float dragPerSpeed = 0.08f; // rolling and air drag as a deceleration per m/s of speed

    // Steering: the front wheels' lock falls from maxSteerDegrees at rest to steerAtTopSpeed of it.
    float maxSteerDegrees = 34;
    float steerAtTopSpeed = 0.3f;
    float steerRate = 2.2f; // how fast the wheels follow the input, full range per second

    // Wheels and springs (per wheel; stiffness and damping are per kilogram of chassis, as the raycast
    // vehicle counts them).
    float wheelRadius = 0.55f;
    float suspensionRest = 0.3f;
    float suspensionStiffness = 28;
    float dampingRelaxation = 3.0f;
    float dampingCompression = 4.4f;
    float frictionSlip = 1.4f;    // tyre grip as a friction coefficient
    float rollInfluence = 0.04f;  // 0: side forces act at the centre of mass and cannot roll the bus
    float rightingTorque = 60000; // newton metres that stand a tipped bus back on its wheels

    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("engineForce", &VehicleTuning::engineForce)
            .add("reverseForce", &VehicleTuning::reverseForce)
            .add("topSpeedKmh", &VehicleTuning::topSpeedKmh)
            .add("reverseTopKmh", &VehicleTuning::reverseTopKmh)
            .add("brakeDecel", &VehicleTuning::brakeDecel)
            .add("holdDecel", &VehicleTuning::holdDecel)
            .add("dragPerSpeed", &VehicleTuning::dragPerSpeed)
            .add("maxSteerDegrees", &VehicleTuning::maxSteerDegrees)
            .add("steerAtTopSpeed", &VehicleTuning::steerAtTopSpeed)
            .add("steerRate", &VehicleTuning::steerRate)
            .add("wheelRadius", &VehicleTuning::wheelRadius)
            .add("suspensionRest", &VehicleTuning::suspensionRest)
            .add("suspensionStiffness", &VehicleTuning::suspensionStiffness)
            .add("dampingRelaxation", &VehicleTuning::dampingRelaxation)
            .add("dampingCompression", &VehicleTuning::dampingCompression)
            .add("frictionSlip", &VehicleTuning::frictionSlip)
            .add("rollInfluence", &VehicleTuning::rollInfluence)
            .add("rightingTorque", &VehicleTuning::rightingTorque);
    }
};

} // namespace sky
