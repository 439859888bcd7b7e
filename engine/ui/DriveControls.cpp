/*
 * Turns touches on the driving controls into steering, throttle and brake. down, move and up only
 * keep the list of fingers; update, run once a frame, reads that list, moves the wheel and the
 * arrow steering towards where the fingers want them, and writes the result. Both steering values
 * outlive the fingers, which is what lets them spring back gradually.
 */
#include "engine/ui/DriveControls.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {
// Stops exactly at the target instead of swinging past it; `step` must not be negative.
float approach(float value, float target, float step) {
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}
} // namespace

void DriveControls::showMode(World& world, ControlMode mode) {
    world.forEach([&](ObjectId id, GameObject& o) {
        const UiDriveControl* c = o.get<UiDriveControl>();
        if (!c) return;
        bool wheel = c->kind == DriveControlKind::Wheel;
        bool arrow = c->kind == DriveControlKind::Left || c->kind == DriveControlKind::Right;
        if (wheel) world.setActive(id, mode == ControlMode::SteeringWheel);
        if (arrow) world.setActive(id, mode == ControlMode::Arrows);
    });
}

float DriveControls::angleAround(Vec2 c, Vec2 p) {
    // Screen y points down; clockwise on screen (a right turn) is a growing angle here.
    return glm::degrees(std::atan2(p.y - c.y, p.x - c.x));
}

bool DriveControls::down(const World& world, const UiLayout& layout, int pointer, Vec2 point) {
    // Searched from the back, so where two controls overlap the later one in the layout takes the
    // finger.
    for (auto it = layout.elements().rbegin(); it != layout.elements().rend(); ++it) {
        const GameObject* o = world.get(it->id);
        const UiDriveControl* c = o ? o->get<UiDriveControl>() : nullptr;
        if (!c || !it->rect.contains(point)) continue;
        Finger f{pointer, it->id, c->kind, point};
        if (c->kind == DriveControlKind::Wheel) {
            f.wheelCenter = it->rect.center();
            f.lastAngle = angleAround(f.wheelCenter, point);
            // The turn is added to the angle the wheel has now, so catching it while it springs
            // back causes no jump.
            f.wheelAtGrab = wheelDegrees_;
        }
        std::erase_if(fingers_, [&](const Finger& g) { return g.pointer == pointer; });
        fingers_.push_back(f);
        return true;
    }
    return false;
}

void DriveControls::move(int pointer, Vec2 point) {
    for (auto& f : fingers_) {
        if (f.pointer != pointer) continue;
        f.point = point;
        if (f.kind != DriveControlKind::Wheel) continue;
        float angle = angleAround(f.wheelCenter, point);
        // Takes the short way round: from 179 to -179 degrees the difference is -358, which
        // becomes a turn of +2.
        f.turned += std::remainder(angle - f.lastAngle, 360.0f);
        f.lastAngle = angle;
    }
}

void DriveControls::up(int pointer) {
    std::erase_if(fingers_, [&](const Finger& f) { return f.pointer == pointer; });
}

bool DriveControls::held(DriveControlKind kind) const {
    return std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.kind == kind; });
}

void DriveControls::update(World& world, const UiLayout& layout, float dt, DriveInput& out) {
    // Fingers on controls that went away (hidden, scene changed) let go.
    std::erase_if(fingers_,
                  [&](const Finger& f) { return !world.valid(f.control) || !layout.find(f.control); });

    const Finger* wheelFinger = nullptr;
    for (auto& f : fingers_)
        if (f.kind == DriveControlKind::Wheel) wheelFinger = &f;
    if (wheelFinger) {
        // Only the wheel is clamped, not `turned`: a finger that went round to 200 degrees must
        // come back 65 before the wheel leaves its 135 stop.
        wheelDegrees_ =
            std::clamp(wheelFinger->wheelAtGrab + wheelFinger->turned, -kWheelMaxDegrees, kWheelMaxDegrees);
    } else {
        wheelDegrees_ = approach(wheelDegrees_, 0, kReturnPerSecond * kWheelMaxDegrees * dt);
    }

    // Both arrows held cancel to 0, and the steering then returns at the faster release rate.
    float arrowTarget = float(held(DriveControlKind::Right)) - float(held(DriveControlKind::Left));
    float rate = arrowTarget != 0 ? kArrowRampPerSecond : kReturnPerSecond;
    arrowSteer_ = approach(arrowSteer_, arrowTarget, rate * dt);

    // Turn the wheel's picture with it (the UI's roll is counter-clockwise, a right turn is clockwise).
    for (auto& e : layout.elements()) {
        GameObject* o = world.get(e.id);
        if (auto* c = o ? o->get<UiDriveControl>() : nullptr; c && c->kind == DriveControlKind::Wheel)
            world.setLocalRotation(e.id, quatFromYawPitchRoll(Vec3(0, 0, -wheelDegrees_)));
    }

    // Wheel and arrows add up, so a wheel still springing back counts together with a pressed
    // arrow. The horn is left as it was.
    out.steer = std::clamp(wheelDegrees_ / kWheelMaxDegrees + arrowSteer_, -1.0f, 1.0f);
    out.throttle = held(DriveControlKind::Gas) ? 1.0f : 0.0f;
    out.brake = held(DriveControlKind::Brake) ? 1.0f : 0.0f;
}

} // namespace sky
