#include "engine/vehicle/BusVehicle.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/NearestOnRay.h"

namespace sky {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kStandstillKmh = 1.0f; // below this the bus counts as standing

btVector3 toBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 fromBt(const btVector3& v) {
    return Vec3(float(v.x()), float(v.y()), float(v.z()));
}

// The raycast vehicle drives along its +Z; the bus's forward is -Z, so forward forces are negative.
constexpr float kForward = -1.0f;

} // namespace

// The wheels' rays: they stand on the first solid body below, never on a trigger and never on the bus
// itself, whatever collision groups the world sorts its bodies into. A wheel whose ray starts inside the
// ground (a light bus landing hard) stands on it, pressed fully in.
class BusVehicle::GroundRays : public btVehicleRaycaster {
  public:
    GroundRays(btDynamicsWorld& world, const btRigidBody& chassis) : world_(world), solids_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        RayMeeting ray = nearestOnRay(world_, from, to, solids_, true);
        auto* body = ray.object ? const_cast<btRigidBody*>(btRigidBody::upcast(ray.object)) : nullptr;
        if (!body) return nullptr;
        result.m_hitPointInWorld = ray.point;
        result.m_hitNormalInWorld = ray.normal;
        result.m_distFraction = ray.fraction;
        return body;
    }

  private:
    struct Solids : RayFilter {
        const btCollisionObject& chassis;
        explicit Solids(const btCollisionObject& bus) : chassis(bus) {}
        bool accepts(const btCollisionObject& o) const override {
            return &o != &chassis && o.hasContactResponse();
        }
    };
    btDynamicsWorld& world_;
    Solids solids_;
};

BusVehicle::BusVehicle(btDynamicsWorld& world, btRigidBody& chassis, const VehicleTuning& tuning,
                       const std::array<Vec3, 4>& wheelCentres)
    : world_(world), chassis_(chassis), tuning_(tuning) {
    btRaycastVehicle::btVehicleTuning t;
    t.m_suspensionStiffness = tuning.suspensionStiffness;
    t.m_suspensionCompression = tuning.dampingCompression;
    t.m_suspensionDamping = tuning.dampingRelaxation;
    t.m_frictionSlip = tuning.frictionSlip;
    t.m_maxSuspensionTravelCm = 100 * tuning.suspensionRest;
    t.m_maxSuspensionForce = 1e7f; // the springs carry the whole bus; never clip them
    raycaster_ = std::make_unique<GroundRays>(world, chassis);
    vehicle_ = std::make_unique<btRaycastVehicle>(t, &chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    chassis.setActivationState(DISABLE_DEACTIVATION); // a parked bus must still feel the controls

    // Each spring is compressed under its quarter of the weight; the ray starts that much higher, so the
    // wheel stands where the scene put it.
    float sag = kGravity / (4 * tuning.suspensionStiffness);
    for (int i = 0; i < 4; ++i) {
        Vec3 connection = wheelCentres[size_t(i)] + Vec3(0, tuning.suspensionRest - sag, 0);
        btWheelInfo& w = vehicle_->addWheel(toBt(connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                            tuning.suspensionRest, tuning.wheelRadius, t, i < 2);
        w.m_rollInfluence = tuning.rollInfluence;
        w.m_wheelsDampingRelaxation = tuning.dampingRelaxation;
        w.m_wheelsDampingCompression = tuning.dampingCompression;
        w.m_wheelsSuspensionForce = 0; // Bullet leaves it unset until the first step; the drive reads it
    }
    world.addAction(vehicle_.get());
}

BusVehicle::~BusVehicle() {
    world_.removeAction(vehicle_.get());
}

float BusVehicle::forwardSpeedKmh() const {
    btVector3 forward = chassis_.getWorldTransform().getBasis().getColumn(2) * kForward;
    return float(chassis_.getLinearVelocity().dot(forward)) * 3.6f;
}

void BusVehicle::control(const DriveInput& input, float dt, bool frozen) {
    const float mass = chassis_.getInvMass() > 0 ? float(1 / chassis_.getInvMass()) : 0;
    float speed = forwardSpeedKmh();
    float throttle = frozen ? 0 : std::clamp(input.throttle, -1.0f, 1.0f);
    float brake = frozen ? 0 : std::clamp(input.brake, 0.0f, 1.0f);

    // What the pedals mean depends on which way the bus rolls: the pedal against the motion brakes,
    // and the brake held at a standstill backs the bus up.
    float drive = 0, stop = 0; // newtons along forward, and a deceleration in m/s^2
    bool backing = speed < -kStandstillKmh;
    bool rolling = speed > kStandstillKmh;
    if (throttle > 0) {
        if (backing)
            stop = tuning_.brakeDecel * throttle;
        else
            drive = tuning_.engineForce * throttle *
                    std::max(0.0f, 1 - std::pow(speed / tuning_.topSpeedKmh, 4.0f));
    } else if (throttle < 0 || brake > 0) {
        float reverse = throttle < 0 ? -throttle : brake;
        if (rolling)
            stop = tuning_.brakeDecel * reverse;
        else
            drive = -tuning_.reverseForce * reverse * std::max(0.0f, 1 + speed / tuning_.reverseTopKmh);
    }
    if (frozen) stop = tuning_.brakeDecel; // stands where it is; the physics world holds it too
    braking_ = stop > 0 && (rolling || backing || frozen);
    // No pedal: a light brake holds the bus where it stands; rolling, the drag slows it gently.
    if (drive == 0 && stop == 0)
        stop = std::abs(speed) < 3 * kStandstillKmh ? tuning_.holdDecel
                                                    : tuning_.dragPerSpeed * std::abs(speed) / 3.6f;
    // The brake is the most impulse a wheel's friction may spend holding it, in newton seconds per step.
    float brakeImpulse = mass * stop * dt / 4;
    for (int i = 0; i < 4; ++i)
        vehicle_->setBrake(brakeImpulse, i);
    for (Wheel w : {RearLeft, RearRight}) {
        // A tyre passes on no more force than it grips with. Bullet clips a wheel's push to its grip only
        // while the wheel also slips sideways, so a light bus standing square on level ground would take
        // the whole force at once. (The push counts half against the grip there.)
        float grip = 2 * tuning_.frictionSlip * float(vehicle_->getWheelInfo(w).m_wheelsSuspensionForce);
        vehicle_->applyEngineForce(kForward * std::clamp(drive / 2, -grip, grip), w);
    }
    bool pedal = drive != 0 || throttle != 0 || brake != 0;
    if (!pedal && std::abs(speed) < 2 * kStandstillKmh) hold(mass);

    // Steering: less lock as the speed rises, and the wheels turn at a finite rate.
    float atSpeed = std::clamp(std::abs(speed) / tuning_.topSpeedKmh, 0.0f, 1.0f);
    float lock = glm::radians(tuning_.maxSteerDegrees) * (1 + (tuning_.steerAtTopSpeed - 1) * atSpeed);
    float target = frozen ? steer_ : std::clamp(input.steer, -1.0f, 1.0f) * lock;
    float step = tuning_.steerRate * glm::radians(tuning_.maxSteerDegrees) * dt;
    steer_ += std::clamp(target - steer_, -step, step);
    // Positive steering on the raycast vehicle turns toward -X, the bus's left.
    vehicle_->setSteeringValue(-steer_, FrontLeft);
    vehicle_->setSteeringValue(-steer_, FrontRight);

    if (!frozen) standUpIfTipped();
}

// A standing bus with no pedal pressed stays exactly where it is, on a slope too: the wheels' brake
// alone lets it creep, because the raycast vehicle cancels motion only after each step has moved it.
void BusVehicle::hold(float mass) {
    bool grounded = false;
    for (int i = 0; i < 4; ++i)
        grounded = grounded || vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
    if (!grounded) return;
    btVector3 up = chassis_.getWorldTransform().getBasis().getColumn(1);
    btVector3 gravity = chassis_.getGravity();
    chassis_.applyCentralForce(-(gravity - up * gravity.dot(up)) * mass); // what would pull it downhill
    btVector3 v = chassis_.getLinearVelocity();
    chassis_.setLinearVelocity(up * v.dot(up)); // the springs may still move it up and down
    chassis_.setAngularVelocity(chassis_.getAngularVelocity() * 0.5f);
}

void BusVehicle::standUpIfTipped() {
    btVector3 up = chassis_.getWorldTransform().getBasis().getColumn(1);
    if (up.y() > 0.75f) return;
    // A gentle torque about the axis that brings the bus's up back to the world's.
    btVector3 axis = up.cross(btVector3(0, 1, 0));
    if (axis.length2() < 1e-6f) axis = chassis_.getWorldTransform().getBasis().getColumn(2);
    chassis_.applyTorque(axis.normalized() * tuning_.rightingTorque);
}

// Bullet's wheel placement also marks the wheel off the ground until the next step's ray; the hold
// on a slope asks whether the wheels touch, so that mark is put back.
btTransform BusVehicle::wheelInChassis(int wheel) const {
    btWheelInfo& w = vehicle_->getWheelInfo(wheel);
    bool touching = w.m_raycastInfo.m_isInContact;
    vehicle_->updateWheelTransform(wheel, false);
    w.m_raycastInfo.m_isInContact = touching;
    return chassis_.getWorldTransform().inverse() * w.m_worldTransform;
}

Vec3 BusVehicle::wheelPosition(int wheel) const {
    Vec3 p;
    Quat q;
    wheelPlacement(wheel, p, q);
    return p;
}

Quat BusVehicle::wheelRotation(int wheel) const {
    Vec3 p;
    Quat q;
    wheelPlacement(wheel, p, q);
    return q;
}

void BusVehicle::wheelPlacement(int wheel, Vec3& outPosition, Quat& outRotation) const {
    btTransform t = wheelInChassis(wheel);
    btQuaternion q = t.getRotation();
    outPosition = fromBt(t.getOrigin());
    outRotation = Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}

float BusVehicle::steeringDegrees() const {
    return glm::degrees(steer_);
}

} // namespace sky
