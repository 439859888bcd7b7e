#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace sky {

// A route is driven on the ground, point after point; the height of a point does not count.
constexpr float kRouteMinStep = 0.5f; // metres between one point and the next, on the ground

// Why a bus could not drive these points in order, or "" when it can: a route needs a start and an
// end, and each point a step away from the one before (a point on top of the last gives no heading).
inline std::string whyRouteCannotBeDriven(const std::vector<Vec3>& points) {
    if (points.size() < 2)
        return "has " + std::to_string(points.size()) + (points.size() == 1 ? " point" : " points") +
               "; a route needs at least two";
    for (size_t i = 1; i < points.size(); ++i)
        if (glm::distance(Vec2(points[i - 1].x, points[i - 1].z), Vec2(points[i].x, points[i].z)) <
            kRouteMinStep) {
            char step[64];
            std::snprintf(step, sizeof step, "%g m", double(kRouteMinStep));
            return "has points " + std::to_string(i) + " and " + std::to_string(i + 1) + " closer than " +
                   step + " on the ground; each point needs a step from the one before";
        }
    return "";
}

} // namespace sky
