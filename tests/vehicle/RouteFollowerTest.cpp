#include "engine/vehicle/RouteFollower.h"
#include "BusOnGround.h"

#include <cmath>
#include <vector>

namespace sky::test {
namespace {

struct Following : BusOnGround {
    RouteFollower follower;
    float worstOffRoute = 0;

    RouteFollower::Pose pose() const {
        RouteFollower::Pose p;
        p.position = position();
        const btVector3 f = chassis->getWorldTransform().getBasis().getColumn(2) * -1;
        p.forward = Vec3(float(f.x()), float(f.y()), float(f.z()));
        p.speedKmh = bus->forwardSpeedKmh();
        return p;
    }
    // Distance from the bus to the route's polyline, in the ground plane.
    float offRoute() const {
        float best = 1e9f;
        const auto& pts = follower.points();
        Vec2 p(position().x, position().z);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec2 a(pts[i].x, pts[i].z), b(pts[i + 1].x, pts[i + 1].z);
            float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
            best = std::min(best, glm::distance(p, a + (b - a) * t));
        }
        return best;
    }
    // Follows until it stands at the end (or `limit` seconds pass); returns the seconds taken.
    double follow(
        double limit, const std::function<float()>& clearAhead = [] { return 1e9f; }) {
        for (double t = 0; t < limit; t += 1.0 / 60) {
            if (follower.arrived()) return t;
            drive(1.0 / 60, follower.drive(pose(), clearAhead()));
            worstOffRoute = std::max(worstOffRoute, offRoute());
        }
        return -1;
    }
};

TEST_F(Following, DrivesAStreetCornerAndStopsAtTheEnd) {
    build();
    drive(1, {});
    // Two blocks up the street, right at the junction, and on to a stop.
    follower = RouteFollower({Vec3(0, 0, 0), Vec3(0, 0, -100), Vec3(60, 0, -100)});
    double took = follow(60);
    ASSERT_GT(took, 0) << "it got there";
    EXPECT_LT(took, 30);
    EXPECT_LT(glm::distance(position(), Vec3(60, 0, -100)), 2.0f) << "it stops where the route ends";
    EXPECT_LT(worstOffRoute, 3.0f) << "within its lane through the corner";
    drive(3, follower.drive(pose()));
    EXPECT_LT(std::abs(bus->forwardSpeedKmh()), 0.5f) << "and stays stopped";
}

TEST_F(Following, StopsShortOfSomethingInItsWayAndGoesOnWhenItMoves) {
    build();
    drive(1, {});
    follower = RouteFollower({Vec3(0, 0, 0), Vec3(0, 0, -150)});
    bool blocked = true;
    // A car stands across the street 80 m ahead until the bus has waited a little.
    auto clearAhead = [&] { return blocked ? position().z + 80.0f : 1e9f; };
    for (int i = 0; i < 20 * 60; ++i)
        drive(1.0 / 60, follower.drive(pose(), clearAhead()));
    EXPECT_LT(std::abs(bus->forwardSpeedKmh()), 0.5f) << "waiting";
    EXPECT_GT(position().z, -80.0f + 5) << "short of the car";
    EXPECT_LT(position().z, -80.0f + 20) << "but it drove up to it";
    blocked = false;
    EXPECT_GT(follow(60, clearAhead), 0) << "the way clear, it drives on to the end";
}

// A ring like the roundabout's, for a bus with little lock: the lock falls as the speed rises, so the
// follower slows for the bend ahead until the bus turns tightly enough, and it keeps to the ring.
TEST_F(Following, SlowsForABendUntilItsLockReachesAndKeepsToIt) {
    tuning.maxSteerDegrees = 22;
    build();
    drive(1, {});
    std::vector<Vec3> ring{Vec3(0, 0, 0), Vec3(0, 0, -80)};
    constexpr float kRadius = 20;
    for (int k = 1; k <= 12; ++k) { // three quarters round, turning right
        float a = float(M_PI) - float(k) * float(M_PI) / 8;
        ring.push_back(Vec3(kRadius + kRadius * std::cos(a), 0, -80 - kRadius * std::sin(a)));
    }
    ring.push_back(ring.back() + Vec3(-40, 0, 0)); // out the way it faces
    RouteFollower::Tuning way;
    way.wheelbase = kBusWheelCentres[2].z - kBusWheelCentres[0].z;
    way.maxSteerDegrees = tuning.maxSteerDegrees;
    way.steerAtTopSpeed = tuning.steerAtTopSpeed;
    way.topSpeedKmh = tuning.topSpeedKmh;
    follower = RouteFollower(ring, way);
    EXPECT_GT(follow(90), 0) << "it got round";
    EXPECT_LT(worstOffRoute, 2.0f) << "on the ring, not out over its edge";
}

// A bus that comes at the route's end from the side (it went wide at a corner before): aiming at the end
// point it drives straight on to it; run on past the end (into a bay it must stand straight in) it turns
// to come in along the last stretch's line.
TEST(RouteEnd, FromTheSideItAimsAtTheEndUnlessItRunsOn) {
    RouteFollower::Pose beside;
    beside.position = Vec3(-8, 0, -20); // level with the end, 8 m to its left
    beside.forward = Vec3(1, 0, 0);     // heading at it
    beside.speedKmh = 10;
    for (bool runOn : {false, true}) {
        SCOPED_TRACE(runOn ? "run on" : "end point");
        RouteFollower::Tuning way;
        way.runOnPastEnd = runOn;
        RouteFollower follower({Vec3(0, 0, 0), Vec3(0, 0, -20)}, way);
        DriveInput in = follower.drive(beside);
        if (runOn)
            EXPECT_LT(in.steer, -0.3f) << "turns left, onto the line beyond the end";
        else
            EXPECT_NEAR(in.steer, 0.0f, 0.05f) << "straight at the end point";
    }
}

// How near a mover's way comes to the route ahead, and the box of the route ahead, bound what
// distanceInTheWay can find: no point of the way is in the way with a half width at or below that distance.
TEST(RouteNearest, BoundsWhatIsInTheWayAlongAStretch) {
    RouteFollower follower({Vec3(0, 0, 0), Vec3(0, 0, -40), Vec3(30, 0, -40)}); // north, then east
    struct Case {
        const char* what;
        Vec3 a, b;
        float within, nearest;
    } cases[] = {
        {"crossing the first stretch", Vec3(-10, 0, -20), Vec3(10, 0, -20), 100, 0},
        {"beside it, parallel", Vec3(5, 0, -5), Vec3(5, 0, -30), 100, 5},
        {"ending short of it", Vec3(-20, 0, -10), Vec3(-3, 0, -10), 100, 3},
        {"beside the second stretch", Vec3(10, 0, -44), Vec3(25, 0, -44), 100, 4},
        {"beside the second stretch, past the reach", Vec3(10, 0, -44), Vec3(25, 0, -44), 30, 10.7703f},
        {"touching the corner", Vec3(0, 0, -40), Vec3(-10, 0, -50), 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float nearest = follower.nearestTo(c.a, c.b, c.within);
        EXPECT_NEAR(nearest, c.nearest, 1e-4f);
        for (float f = 0; f <= 1; f += 0.05f)
            EXPECT_EQ(follower.distanceInTheWay(glm::mix(c.a, c.b, f), nearest, c.within), INFINITY);
    }
    EXPECT_EQ(RouteFollower().nearestTo(Vec3(0), Vec3(1, 0, 0), 100), INFINITY) << "no route, nothing near";
    // The box of the stretches looked along.
    Vec2 lo, hi;
    follower.boundsAhead(100, lo, hi);
    EXPECT_EQ(lo, Vec2(0, -40));
    EXPECT_EQ(hi, Vec2(30, 0));
    follower.boundsAhead(30, lo, hi);
    EXPECT_EQ(hi, Vec2(0, 0)) << "the second stretch starts beyond the reach";
    RouteFollower().boundsAhead(100, lo, hi);
    EXPECT_GT(lo.x, hi.x) << "empty without a route";
}

} // namespace
} // namespace sky::test
