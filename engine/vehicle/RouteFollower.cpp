#include "engine/vehicle/RouteFollower.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

Vec2 flat(Vec3 v) {
    return Vec2(v.x, v.z);
}

float headingOf(Vec2 d) {
    return std::atan2(d.x, -d.y);
} // 0 along -Z, growing to the right (+X)

float wrapAngle(float a) {
    return std::remainder(a, 2 * float(M_PI));
}

float pointToStretch(Vec2 q, Vec2 a, Vec2 b) {
    Vec2 d = b - a;
    float len2 = glm::dot(d, d);
    float t = len2 > 0 ? std::clamp(glm::dot(q - a, d) / len2, 0.0f, 1.0f) : 0;
    return glm::distance(q, a + d * t);
}

float cross(Vec2 u, Vec2 v) {
    return u.x * v.y - u.y * v.x;
}

// Two stretches that cross are 0 apart; otherwise the nearest pair includes an end of one of them.
float stretchToStretch(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float s1 = cross(b - a, c - a), s2 = cross(b - a, d - a), s3 = cross(d - c, a - c),
          s4 = cross(d - c, b - c);
    if (((s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0)) && ((s3 < 0 && s4 > 0) || (s3 > 0 && s4 < 0))) return 0;
    return std::min(
        {pointToStretch(a, c, d), pointToStretch(b, c, d), pointToStretch(c, a, b), pointToStretch(d, a, b)});
}

} // namespace

RouteFollower::RouteFollower(std::vector<Vec3> points) : RouteFollower(std::move(points), Tuning{}) {}

RouteFollower::RouteFollower(std::vector<Vec3> points, const Tuning& tuning)
    : points_(std::move(points)), tuning_(tuning) {
    arrived_ = points_.size() < 2;
}

Vec3 RouteFollower::pointAhead(Vec3, float distance) const {
    size_t s = segment_;
    float at = along_ + distance;
    while (s + 1 < points_.size()) {
        float len = glm::distance(flat(points_[s]), flat(points_[s + 1]));
        if (at <= len || s + 2 == points_.size()) {
            float f = len > 0 ? at / len : 1.0f;
            if (!tuning_.runOnPastEnd) f = std::min(f, 1.0f);
            return glm::mix(points_[s], points_[s + 1], f);
        }
        at -= len;
        ++s;
    }
    return points_.back();
}

float RouteFollower::turnAhead(float within) const {
    float turn = 0, travelled = -along_;
    for (size_t s = segment_; s + 2 < points_.size() && travelled < within; ++s) {
        Vec2 a = flat(points_[s + 1] - points_[s]), b = flat(points_[s + 2] - points_[s + 1]);
        travelled += glm::length(a);
        if (travelled >= 0 && travelled < within)
            turn = std::max(turn, std::abs(wrapAngle(headingOf(b) - headingOf(a))));
    }
    return turn;
}

// A run of short stretches is a bend (a roundabout's ring, a curve): its radius is what the bus's lock
// must reach, and the lock falls as the speed rises. So each bend ahead allows the speed at which the
// bus still turns tight enough and its passengers keep their feet, and the bus slows for it in time.
float RouteFollower::bendSpeedAhead(float within) const {
    float allowed = std::numeric_limits<float>::infinity(), travelled = -along_;
    float top = tuning_.topSpeedKmh / 3.6f;
    for (size_t s = segment_; s + 2 < points_.size() && travelled < within; ++s) {
        Vec2 a = flat(points_[s + 1] - points_[s]), b = flat(points_[s + 2] - points_[s + 1]);
        travelled += glm::length(a);
        float turn = std::abs(wrapAngle(headingOf(b) - headingOf(a)));
        if (travelled < 0 || turn < 0.05f) continue;
        // The arc that rounds this point within half of each stretch beside it.
        float radius = 0.5f * std::min(glm::length(a), glm::length(b)) / std::tan(turn / 2);
        float v = std::sqrt(tuning_.sideAccel * radius);
        // Fastest speed whose lock still gives this radius with a little to spare.
        float lockNeeded = std::atan(tuning_.wheelbase / (0.85f * radius));
        float lockShare = lockNeeded / glm::radians(tuning_.maxSteerDegrees);
        if (lockShare < 1 && tuning_.steerAtTopSpeed < 1)
            v = std::min(v, top * (1 - lockShare) / (1 - tuning_.steerAtTopSpeed));
        else
            v = 0; // tighter than the bus turns: the corner speed below takes over
        float v0 = std::max(v, tuning_.cornerKmh / 3.6f);
        allowed =
            std::min(allowed, std::sqrt(v0 * v0 + 2 * tuning_.comfortDecel * std::max(0.0f, travelled)));
    }
    return allowed;
}

float RouteFollower::distanceInTheWay(Vec3 point, float halfWidth, float within) const {
    Vec2 q = flat(point);
    float travelled = -along_;
    for (size_t s = segment_; s + 1 < points_.size() && travelled < within; ++s) {
        Vec2 a = flat(points_[s]), b = flat(points_[s + 1]);
        float len = glm::distance(a, b);
        float t = len > 0 ? std::clamp(glm::dot(q - a, b - a) / (len * len), 0.0f, 1.0f) : 0;
        float at = travelled + t * len;
        if (at > 0 && at < within && glm::distance(q, a + (b - a) * t) < halfWidth) return at;
        travelled += len;
    }
    return std::numeric_limits<float>::infinity();
}

float RouteFollower::nearestTo(Vec3 from, Vec3 to, float within) const {
    Vec2 c = flat(from), d = flat(to);
    float nearest = std::numeric_limits<float>::infinity();
    float travelled = -along_;
    for (size_t s = segment_; s + 1 < points_.size() && travelled < within; ++s) {
        Vec2 a = flat(points_[s]), b = flat(points_[s + 1]);
        nearest = std::min(nearest, stretchToStretch(a, b, c, d));
        travelled += glm::distance(a, b);
    }
    return nearest;
}

void RouteFollower::boundsAhead(float within, Vec2& lo, Vec2& hi) const {
    lo = Vec2(std::numeric_limits<float>::infinity());
    hi = -lo;
    float travelled = -along_;
    for (size_t s = segment_; s + 1 < points_.size() && travelled < within; ++s) {
        Vec2 a = flat(points_[s]), b = flat(points_[s + 1]);
        lo = glm::min(lo, glm::min(a, b));
        hi = glm::max(hi, glm::max(a, b));
        travelled += glm::distance(a, b);
    }
}

DriveInput RouteFollower::drive(const Pose& bus, float clearAhead, float capKmh) {
    DriveInput in;
    if (points_.size() < 2) return in;

    // Where the bus is along the route: the nearest point on this stretch or the next ones ahead.
    Vec2 p = flat(bus.position);
    float best = std::numeric_limits<float>::infinity();
    size_t bestSeg = segment_;
    float bestAlong = along_;
    for (size_t s = segment_; s + 1 < points_.size() && s < segment_ + 3; ++s) {
        Vec2 a = flat(points_[s]), b = flat(points_[s + 1]);
        float len = glm::distance(a, b);
        float t = len > 0 ? std::clamp(glm::dot(p - a, b - a) / (len * len), 0.0f, 1.0f) : 0;
        float d = glm::distance(p, a + (b - a) * t);
        if (d < best - 0.01f) {
            best = d;
            bestSeg = s;
            bestAlong = t * len;
        }
    }
    segment_ = bestSeg;
    along_ = bestAlong;
    remaining_ = -along_;
    for (size_t s = segment_; s + 1 < points_.size(); ++s)
        remaining_ += glm::distance(flat(points_[s]), flat(points_[s + 1]));
    remaining_ = std::max(remaining_, glm::distance(p, flat(points_.back())));

    float speed = bus.speedKmh / 3.6f;
    // Past the last point (a late stop) counts as there too: it never turns back.
    size_t last = points_.size() - 2;
    bool past =
        segment_ == last && along_ >= glm::distance(flat(points_[last]), flat(points_[last + 1])) - 0.01f;
    if ((remaining_ < tuning_.stopRadius || past) && std::abs(speed) < 0.5f) arrived_ = true;
    if (arrived_) return in; // no pedal: the vehicle holds a standing bus where it is

    // Steering: pure pursuit of a point ahead, farther at speed.
    float lookAhead = std::clamp(5.0f + 0.9f * std::abs(speed), 6.0f, 18.0f);
    Vec2 target = flat(pointAhead(bus.position, lookAhead));
    float alpha = wrapAngle(headingOf(target - p) - headingOf(flat(bus.forward)));
    float ld = std::max(glm::distance(target, p), 1.0f);
    float wheel = std::atan(2 * tuning_.wheelbase * std::sin(alpha) / ld);
    in.steer = std::clamp(wheel / glm::radians(tuning_.maxSteerDegrees), -1.0f, 1.0f);

    // Speed: cruise, slower into a corner ahead, then whatever lets it stop in time at the end and
    // short of anything in its way.
    float turn = turnAhead(25);
    float wanted = std::min(tuning_.cruiseKmh, capKmh) / 3.6f;
    if (turn > 0.2f)
        wanted = std::min(
            wanted, glm::mix(tuning_.cruiseKmh, tuning_.cornerKmh, std::min(turn / 1.57f, 1.0f)) / 3.6f);
    wanted = std::min(wanted, bendSpeedAhead(50));
    float toEnd = std::max(0.0f, remaining_ - 0.5f);
    wanted = std::min(wanted, std::sqrt(2 * tuning_.comfortDecel * toEnd));
    float room = std::max(0.0f, clearAhead - 9.0f); // a bus length and a margin short of it
    wanted = std::min(wanted, std::sqrt(2 * tuning_.comfortDecel * room));
    if (remaining_ < 6) wanted = std::min(wanted, std::max(0.6f, remaining_ * 0.6f));
    if (past) wanted = 0;

    float error = wanted - speed;
    if (wanted < 0.3f && speed < 0.6f) return in; // stopping: stand and wait, no pedal
    if (error > 0.3f)
        in.throttle = std::clamp(error * 0.35f, 0.15f, 1.0f);
    else if (error < -0.8f && speed > 0.4f)
        in.brake = std::clamp(-error * 0.3f, 0.1f, 1.0f);
    return in;
}

} // namespace sky
