#pragma once
#include <array>
#include <memory>

#include "engine/core/Math.h"
#include "engine/ui/DriveInput.h"
#include "engine/vehicle/VehicleTuning.h"

class btDynamicsWorld;
class btRigidBody;
class btRaycastVehicle;
class btTransform;

namespace sky {

// One bus on Bullet's raycast vehicle. The chassis is the bus's rigid body (owned by the physics world,
// which must outlive this); its frame is the bus object's frame, forward -Z, up +Y, the origin at the
// ground under the bus, so the centre of mass sits low and the bus does not tip in a hard turn.
class BusVehicle {
  public:
    enum Wheel { FrontLeft, FrontRight, RearLeft, RearRight };

    // `wheelCentres`: where each wheel's centre stands in the bus's frame, at rest on level ground.
    BusVehicle(btDynamicsWorld& world, btRigidBody& chassis, const VehicleTuning& tuning,
               const std::array<Vec3, 4>& wheelCentres);
    ~BusVehicle();
    BusVehicle(const BusVehicle&) = delete;
    BusVehicle& operator=(const BusVehicle&) = delete;

    // Before each fixed step. Throttle runs from -1 (full reverse) to 1; brake from 0 to 1, and held at a
    // standstill it backs the bus up; steer from -1 (full left) to 1. A frozen bus takes no input.
    void control(const DriveInput& input, float dt, bool frozen);

    // Along the bus's forward axis, in km/h; negative when backing up.
    float forwardSpeedKmh() const;
    // A wheel's placement in the bus's frame after the last step: where it stands, its steering and spin.
    Vec3 wheelPosition(int wheel) const;
    Quat wheelRotation(int wheel) const;
    // Both at once, worked out once (every step places every wheel).
    void wheelPlacement(int wheel, Vec3& outPosition, Quat& outRotation) const;
    float steeringDegrees() const;            // of the front wheels; positive is to the right
    bool braking() const { return braking_; } // for the brake lights

  private:
    class GroundRays;
    void hold(float mass);
    btTransform wheelInChassis(int wheel) const;
    void standUpIfTipped();

    btDynamicsWorld& world_;
    btRigidBody& chassis_;
    VehicleTuning tuning_;
    std::unique_ptr<GroundRays> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    float steer_ = 0; // radians, positive to the right
    bool braking_ = false;
};

} // namespace sky
