#pragma once
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/DriveInput.h"

namespace sky {

// Drives a bus along a route of points on the ground, the way a careful driver would: it steers for a
// point some way ahead on the route (farther at speed), slows for corners, for something in its way and
// for the end of the route, and stops there. Pure logic: it turns where the bus is into pedals and
// steering, and the vehicle does the rest.
class RouteFollower {
  public:
    struct Tuning {
        float cruiseKmh = 42;
        float cornerKmh = 12;         // through a right-angle turn
        float comfortDecel = 2.5f;    // m/s^2 planned for slowing down
        float wheelbase = 6.2f;       // metres between the axles
        float maxSteerDegrees = 34;   // the vehicle's full lock at rest
        float steerAtTopSpeed = 0.3f; // the share of that lock left at the vehicle's top speed
        float topSpeedKmh = 72;
        float sideAccel = 1.8f;  // m/s^2 through a bend: what standing passengers take
        float stopRadius = 1.5f; // metres from the last point that count as there
        // Steer for the last stretch's line run on past its end, so that the bus comes in along it and
        // stands straight (a bay it is judged in); otherwise it aims at the end point itself, which a bus
        // that comes at it from the side reaches soonest.
        bool runOnPastEnd = false;
    };
    struct Pose {
        Vec3 position;
        Vec3 forward; // unit, the bus's nose direction
        float speedKmh = 0;
    };

    RouteFollower() = default;
    explicit RouteFollower(std::vector<Vec3> points);
    RouteFollower(std::vector<Vec3> points, const Tuning& tuning);

    // The input for this step. `clearAhead`: metres of road free before the nearest car or pedestrian
    // in the bus's way (infinity when the way is clear).
    // `clearAhead`: metres before the bus must stand; `capKmh`: the most it may drive just now.
    DriveInput drive(const Pose& bus, float clearAhead = std::numeric_limits<float>::infinity(),
                     float capKmh = std::numeric_limits<float>::infinity());
    // How far along the route ahead of the bus `point` stands, when it is within `halfWidth` of the route
    // (in the bus's way) in the next `within` metres; infinity otherwise.
    float distanceInTheWay(Vec3 point, float halfWidth, float within) const;
    // The least distance on the ground between the stretch from `a` to `b` and the route's stretches that
    // distanceInTheWay looks along for `within`: no point on a to b (nor within r of it) is in the way
    // with a halfWidth at or below this (less r). Infinity when no route lies ahead.
    float nearestTo(Vec3 a, Vec3 b, float within) const;
    // The box on the ground (x, z) that holds those stretches: nothing farther than halfWidth outside it
    // is in the way. Empty (lo above hi) when no route lies ahead.
    void boundsAhead(float within, Vec2& outLo, Vec2& outHi) const;
    bool arrived() const { return arrived_; }
    float remaining() const { return remaining_; } // metres along the route to its end
    const std::vector<Vec3>& points() const { return points_; }

  private:
    Vec3 pointAhead(Vec3 from, float distance) const;
    float turnAhead(float within) const;      // radians of heading change in the next stretch
    float bendSpeedAhead(float within) const; // m/s the bus may go now to take the bends ahead

    std::vector<Vec3> points_;
    Tuning tuning_;
    size_t segment_ = 0; // the route's stretch the bus is on: from points_[segment_] to the next
    float along_ = 0;    // metres along that stretch
    float remaining_ = 0;
    bool arrived_ = false;
};

} // namespace sky
