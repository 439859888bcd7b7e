#include "scripts/gameplay/DriveCamera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "scripts/gameplay/LevelInPlay.h"

namespace sky {

const ScriptType& DriveCamera::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<DriveCamera>("DriveCamera")
                                       .field("distance", &DriveCamera::distance)
                                       .field("height", &DriveCamera::height)
                                       .field("aimHeight", &DriveCamera::aimHeight)
                                       .field("lookAhead", &DriveCamera::lookAhead)
                                       .field("lookAheadPerSpeed", &DriveCamera::lookAheadPerSpeed)
                                       .field("lookAheadMost", &DriveCamera::lookAheadMost)
                                       .field("stiffness", &DriveCamera::stiffness)
                                       .op("SwitchView", &DriveCamera::SwitchView)
                                       .build();
    return type;
}

namespace {

constexpr float kCrashDrop = 1.5f; // m/s lost within a frame...
constexpr float kCrashDecel = 20;  // ...at a rate no brake reaches (full brake is about 7 m/s^2)
constexpr float kPunchPerDrop = 0.04f;
constexpr float kPunchMost = 0.3f;   // metres
constexpr double kPunchPeak = 0.035; // seconds after the crash

// The driver's eye, across from the door, just behind the windscreen: nearer than the camera's near
// plane, so the glass is not drawn and the road shows through it.
constexpr float kCabSide = -0.6f, kCabEye = 2.35f, kCabBehindNose = 0.15f;
constexpr float kCabLookDown = 0.85f; // metres the eye's line drops over kCabLookFar
constexpr float kCabLookFar = 20;

// The punch's shape: up fast, back down, and nothing left at kPunchSeconds.
float punchAt(double t) {
    if (t < 0 || t >= DriveCamera::kPunchSeconds) return 0;
    double rise = t / kPunchPeak;
    return float(rise * std::exp(1 - rise) * (1 - t / DriveCamera::kPunchSeconds));
}

} // namespace

ScriptHandle<DriveCamera>& DriveCamera::Instance(GameSlots& game) {
    return game.get<ScriptHandle<DriveCamera>>();
}

void DriveCamera::awake() {
    Instance(slots()) = handleOf(*this);
}

void DriveCamera::punch(float strength) {
    float size = kPunchMost * std::clamp(strength, 0.0f, 1.0f);
    bool under = punchStart_ >= 0 && time() - punchStart_ < kPunchSeconds;
    if (!(size > 0) || (under && punchSize_ >= size)) return;
    punchStart_ = time();
    punchSize_ = size;
}

// How far the camera may stand from `from` toward `to`: short of the first wall on the way.
float DriveCamera::reachable(Vec3 from, Vec3 to) const {
    float full = glm::distance(from, to);
    RaycastHit hit = raycast(from, to, target_);
    return hit.hit ? std::max(0.0f, hit.distance - kWallMargin) : full;
}

// A crash is a sudden drop in speed; a frozen bus stops by the game's hand, not by a crash.
void DriveCamera::notice(double dt) {
    float speed = glm::length(velocity(target_));
    float drop = lastSpeed_ - speed;
    lastSpeed_ = speed;
    if (dt <= 0 || drop < kCrashDrop || drop / float(dt) < kCrashDecel || isKinematic(target_)) return;
    punch(kPunchPerDrop * drop / kPunchMost);
}

namespace {

Vec3 aheadOf(float yaw) {
    return {std::sin(yaw), 0, -std::cos(yaw)};
}
float wrapped(float radians) {
    return std::remainder(radians, 2 * glm::pi<float>());
}

} // namespace

void DriveCamera::SwitchView() {
    view_ = view_ == View::Chase ? View::Cab : View::Chase;
}

void DriveCamera::lateUpdate() {
    bool fresh = false;
    if (!isValid(target_) || !activeInHierarchy(target_)) {
        target_ = LevelInPlay::of(slots()).activeBus(*this);
        if (!target_) return;
        fresh = true;
        lastSpeed_ = glm::length(velocity(target_));
        punchStart_ = -1;
        // The view stands back from the bus's tail and sits at its nose, whatever its length.
        Box box;
        if (colliderBox(target_, box)) {
            tail_ = box.center.z + 0.5f * box.size.z;
            nose_ = box.center.z - 0.5f * box.size.z;
        }
    }
    float dt = float(deltaTime());
    follow(fresh, dt);
    Vec3 bus = drawnPosition(target_);
    // Kept up in the cab too, so the chase view comes back in place.
    Vec3 at = chase(bus, fresh, dt);

    notice(dt);
    punch_ = punchSize_ * punchAt(time() - punchStart_);
    if (view_ == View::Cab) {
        placeInCab(bus);
        return;
    }
    Vec3 along = aheadOf(yaw_);
    setPosition(gameObject(), at + along * punch_);
    lookAt(gameObject(), bus + along * look_);
}

// The heading the chase view looks along: the bus's heading through the spring. The heading only: the
// camera stays level when the bus pitches or rolls.
void DriveCamera::follow(bool fresh, float dt) {
    Vec3 ahead = drawnRotation(target_) * Vec3(0, 0, -1);
    float heading = std::abs(ahead.x) + std::abs(ahead.z) > 1e-4f ? std::atan2(ahead.x, -ahead.z) : yaw_;
    float w = std::max(0.1f, stiffness);
    float e = std::exp(-w * dt);
    if (fresh) {
        yaw_ = heading;
        yawRate_ = 0;
        return;
    }
    // Critically damped, solved exactly over the frame: the same swing at any frame rate.
    float off = wrapped(yaw_ - heading);
    float j = yawRate_ + w * off;
    yaw_ = wrapped(heading + (off + j * dt) * e);
    yawRate_ = (yawRate_ - w * j * dt) * e;
}

// Where the chase view stands: behind and above along the smoothed heading, pulled in at once by a wall
// and let out gently. It looks at the road ahead, further the faster the bus goes forward.
Vec3 DriveCamera::chase(Vec3 bus, bool fresh, float dt) {
    Vec3 ahead = aheadOf(yaw_);
    float e = std::exp(-std::max(0.1f, stiffness) * dt);
    Vec3 pivot = bus + Vec3(0, aimHeight, 0);
    Vec3 wish = bus - ahead * (tail_ + distance) + Vec3(0, height, 0);
    float full = glm::distance(pivot, wish);
    float allowed = reachable(pivot, wish);
    reach_ = fresh || allowed < reach_ ? allowed : allowed + (reach_ - allowed) * e;

    float forward = std::max(0.0f, glm::dot(velocity(target_), ahead));
    float want =
        std::clamp(lookAhead + lookAheadPerSpeed * forward, lookAhead, std::max(lookAhead, lookAheadMost));
    look_ = fresh ? want : want + (look_ - want) * std::exp(-kLookRate * dt);
    return full > 0 ? pivot + (wish - pivot) * (reach_ / full) : wish;
}

// The driver's seat turns and tilts with the bus.
void DriveCamera::placeInCab(Vec3 bus) {
    Quat turn = drawnRotation(target_);
    Vec3 eye = bus + turn * Vec3(kCabSide, kCabEye, nose_ + kCabBehindNose);
    Vec3 ahead = turn * Vec3(0, 0, -1);
    setPosition(gameObject(), eye + ahead * punch_);
    lookAt(gameObject(), bus + turn * Vec3(kCabSide, kCabEye - kCabLookDown, nose_ - kCabLookFar));
}

} // namespace sky
