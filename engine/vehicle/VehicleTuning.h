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

    // Scene data "vehicle": {...}. The ranges keep a bus a bus: it can move, stop and steer, its springs
    // hold it off the ground and its wheels touch it.
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("engineForce", &VehicleTuning::engineForce)
            .range(1000, 200000, "N")
            .add("reverseForce", &VehicleTuning::reverseForce)
            .range(500, 200000, "N")
            .add("topSpeedKmh", &VehicleTuning::topSpeedKmh)
            .range(10, 200, "km/h")
            .add("reverseTopKmh", &VehicleTuning::reverseTopKmh)
            .range(2, 60, "km/h")
            .add("brakeDecel", &VehicleTuning::brakeDecel)
            .range(0.5f, 15, "m/s^2")
            .add("holdDecel", &VehicleTuning::holdDecel)
            .range(0, 10, "m/s^2")
            .add("dragPerSpeed", &VehicleTuning::dragPerSpeed)
            .range(0, 1)
            .add("maxSteerDegrees", &VehicleTuning::maxSteerDegrees)
            .range(5, 60, "degrees")
            .add("steerAtTopSpeed", &VehicleTuning::steerAtTopSpeed)
            .range(0, 1)
            .add("steerRate", &VehicleTuning::steerRate)
            .range(0.1f, 20)
            .add("wheelRadius", &VehicleTuning::wheelRadius)
            .range(0.1f, 1.5f, "m")
            .add("suspensionRest", &VehicleTuning::suspensionRest)
            .range(0.05f, 1, "m")
            .add("suspensionStiffness", &VehicleTuning::suspensionStiffness)
            .range(5, 200)
            .add("dampingRelaxation", &VehicleTuning::dampingRelaxation)
            .range(0.1f, 30)
            .add("dampingCompression", &VehicleTuning::dampingCompression)
            .range(0.1f, 30)
            .add("frictionSlip", &VehicleTuning::frictionSlip)
            .range(0.1f, 10)
            .add("rollInfluence", &VehicleTuning::rollInfluence)
            .range(0, 1)
            .add("rightingTorque", &VehicleTuning::rightingTorque)
            .range(0, 1000000, "N m");
    }
};

} // namespace sky
