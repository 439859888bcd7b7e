#include <algorithm>

#include "SceneFixture.h"
#include "engine/ui/LaneGraph.h"
#include "engine/ui/UiComponents.h"

namespace sky::test {
namespace {

struct RouteGuidanceTest : SceneFixture {
    const LaneRoute& route() { return game->engine().slots().get<DrivingRoute>().route; }
    std::string distanceShown() {
        ObjectId d = at("HUD/GoalPointer/Distance");
        return d ? component<UiText>(d).text : "";
    }
};

// On the ground, whether a point lies on the town's asphalt: a street (10 m wide, every 100 m), a
// junction, the roundabout's ring or the apron.
bool onTheRoads(Vec2 p) {
    auto nearLine = [](float v) {
        float m = std::fmod(std::abs(v) + 50, 100.0f) - 50;
        return std::abs(m) <= 5.5f;
    };
    float ring = glm::distance(p, Vec2(200, -100));
    return nearLine(p.x) || nearLine(p.y) || (ring >= 15 && ring <= 25) || p.y < -205;
}

// The first place, a metre apart along the route, that is off the roads; "" when there is none.
std::string offTheRoads(const LaneRoute& r) {
    for (float along = 0; along <= r.length(); along += 1) {
        Vec2 p = pointAlongRoute(r, along);
        if (!onTheRoads(p)) return std::to_string(p.x) + ", " + std::to_string(p.y);
    }
    return "";
}

// Level 12 starts heading east in the town's south and picks up at a bay in the southbound lane of the
// avenue at x = 100, 255 m to the north: the straight line is 300 m, but the bay is reached driving south,
// so the way leads past it up another street and back round from the north. The level is built round
// the roundabout at (200, -100): the way passes it (the level's ViaToStop), as the autopilot's 653 m
// does, though the streets' shortest, by the avenue at x = 0, would be 604 m.
bool passesRoundabout(const LaneRoute& r) {
    for (Vec2 p : r.points)
        if (glm::distance(p, Vec2(200, -100)) < 25) return true;
    return false;
}

TEST_F(RouteGuidanceTest, TheRouteOnLevel12FollowsTheStreetsRoundTheRoundaboutIntoTheBaysLane) {
    play(12, 1);
    ASSERT_EQ(scene(), "MainGameScene");
    const Vec2 bay{97.5f, -153};
    const LaneRoute& r = route();
    ASSERT_FALSE(r.empty()) << "a route to the pick-up";
    EXPECT_NEAR(glm::distance(r.points.front(), Vec2(22, 102.5f)), 0, 3.0f) << "from the bus";
    EXPECT_NEAR(glm::distance(r.points.back(), bay), 0, 0.5f) << "to the bay";
    EXPECT_TRUE(passesRoundabout(r));
    EXPECT_NEAR(r.length(), 653, 25) << "as long as the level's own way";
    EXPECT_EQ(offTheRoads(r), "");
    // Out of the roundabout north up the avenue at x = 200, its northbound lane.
    EXPECT_LT(locateOnRoute(r, {202.5f, -160}).off, 0.5f);
    // Into the bay the way the bay's lane goes: south (+z) along x = 97.5, from the junction north of it.
    Vec2 last = r.points.back() - r.points[r.points.size() - 2];
    EXPECT_GT(glm::normalize(last).y, 0.95f);
    EXPECT_LT(locateOnRoute(r, {97.5f, -190}).off, 0.5f);
    EXPECT_EQ(distanceShown(), std::to_string(int(std::lround(r.length()))) + " m")
        << "the HUD counts the metres along the route";

    // A player who turns off the way the level meant is led the shortest way from where they are, not
    // sent back to the roundabout.
    ASSERT_EQ(run("place Bus1 2.5 0 -30 0"), "ok");
    frames(10);
    ASSERT_FALSE(route().empty());
    EXPECT_FALSE(passesRoundabout(route()));
    EXPECT_NEAR(route().length(), 170 + 95 + 47, 25) << "north by x = 0, east by z = -200, south";
}

// The town's own graph, asked directly: through the roundabout at (200, 0, -100) and onto the apron.
TEST_F(RouteGuidanceTest, TheTownsLanesLeadRoundTheRoundaboutAndOntoTheApron) {
    play(12, 1);
    LaneGraph town = LaneGraph::build(roadPlacesOf(world()));
    const Vec2 roundabout{200, -100}, north{0, -1}, south{0, 1};

    // North up the avenue at x = 200 and through the roundabout: its traffic goes round anticlockwise
    // seen from above, so the way passes its east side and never its west.
    LaneRoute through = town.route({202.5f, -30}, north, {202.5f, -160});
    ASSERT_FALSE(through.empty());
    EXPECT_EQ(offTheRoads(through), "");
    bool east = false, west = false;
    for (Vec2 p : through.points) {
        float ring = glm::distance(p, roundabout);
        if (ring < 25 && p.x > 212) east = true;
        if (ring < 25 && p.x < 188) west = true;
    }
    EXPECT_TRUE(east);
    EXPECT_FALSE(west);
    EXPECT_NEAR(through.length(), 130 - 2 * 19.8f + 3.14159f * 20, 8) << "in, half round, out";

    // From the pick-up bay to the drop-off stand on the apron, as level 12 goes on: the autopilot's way
    // there is 265 m, south to the street at z = -100, west, and north up the avenue at x = 0.
    LaneRoute toStand = town.route({97.5f, -143}, south, {8, -240});
    ASSERT_FALSE(toStand.empty());
    EXPECT_NEAR(glm::distance(toStand.points.back(), Vec2(8, -240)), 0, 0.01f);
    EXPECT_NEAR(toStand.length(), 265, 25);
    EXPECT_LT(locateOnRoute(toStand, {2.5f, -150}).off, 0.5f) << "up the avenue's northbound lane";
}

TEST_F(RouteGuidanceTest, TheRouteIsWorkedOutAgainWhenTheBusLeavesIt) {
    play(12, 1);
    ASSERT_FALSE(route().empty());
    float before = route().length();
    // Put the bus on the avenue at x = 100, heading north in its lane, well off the way it was shown.
    ASSERT_EQ(run("place Bus1 102.5 0 -60 0"), "ok");
    frames(10);
    ASSERT_FALSE(route().empty());
    EXPECT_NEAR(glm::distance(route().points.front(), Vec2(102.5f, -60)), 0, 3.0f);
    EXPECT_LT(route().length(), before - 50);
    // The map draws what is left of it, from the bus on.
    const std::vector<Vec2>& ahead = game->engine().slots().get<DrivingRoute>().ahead;
    ASSERT_GE(ahead.size(), 2u);
    Vec3 bus = game->engine().world().worldPosition(at("World/Buses/Bus1"));
    EXPECT_LT(glm::distance(ahead.front(), Vec2(bus.x, bus.z)), 3.0f);
    EXPECT_EQ(ahead.back(), route().points.back());
}

// Driving north in the avenue's southbound lane shows the sign after a moment; in its own lane it goes.
TEST_F(RouteGuidanceTest, TheWrongWaySignShowsWhileTheBusDrivesAgainstItsLane) {
    play(12, 1);
    ObjectId sign = at("HUD/WrongWay");
    ASSERT_TRUE(sign);
    auto shown = [&] { return world().activeInHierarchy(sign); };
    EXPECT_FALSE(shown());
    ASSERT_EQ(run("place Bus1 97.5 0 30 0"), "ok");
    ASSERT_EQ(run("drive 0.5 0 0"), "ok");
    frames(30);
    EXPECT_FALSE(shown()) << "not at the first moment";
    frames(240);
    EXPECT_TRUE(shown()) << "moving against the lane for more than the moment";
    ASSERT_EQ(run("place Bus1 102.5 0 20 0"), "ok");
    frames(120);
    EXPECT_FALSE(shown()) << "back in its own lane";
}

// Every level's two ways, from the start to the pick-up and from the pick-up on to the drop-off: along
// the roads, into the goal, and never much longer than the way the level's autopilot drives (its hand-set
// ways cut the corners a little, so a few per cent and a few metres are allowed).
TEST_F(RouteGuidanceTest, EveryLevelsGoalsAreReachedAlongTheRoads) {
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        play(level, 1);
        LaneGraph town = LaneGraph::build(roadPlacesOf(world()));
        std::string group = "World/Levels/Level" + std::to_string(level) + "/";
        auto driven = [&](const std::string& name) {
            float sum = 0;
            const std::vector<ObjectId>& points = world().at(at(group + name)).children();
            for (size_t i = 1; i < points.size(); ++i)
                sum += glm::distance(world().worldPosition(points[i - 1]), world().worldPosition(points[i]));
            return sum;
        };
        auto place = [&](const std::string& name, Vec2& at2, Vec2& heading) {
            ObjectId id = at(group + name);
            Vec3 p = world().worldPosition(id), f = world().worldRotation(id) * Vec3(0, 0, -1);
            at2 = {p.x, p.z};
            heading = glm::normalize(Vec2(f.x, f.z));
        };
        Vec2 start, startHeading, pickup, pickupHeading, drop, dropHeading;
        place("Start", start, startHeading);
        place("Complete-Parking_pickup", pickup, pickupHeading);
        place("Complete-Parking_drop", drop, dropHeading);
        struct Leg {
            const char* what;
            LaneRoute route;
            Vec2 goal;
            float autopilot;
        } legs[] = {
            {"to the pick-up", town.route(start, startHeading, pickup), pickup, driven("RouteToStop")},
            {"to the drop-off", town.route(pickup, pickupHeading, drop), drop, driven("RouteToDrop")},
        };
        for (const Leg& leg : legs) {
            ASSERT_FALSE(leg.route.empty()) << leg.what;
            EXPECT_LT(glm::distance(leg.route.points.back(), leg.goal), 0.01f) << leg.what;
            EXPECT_LT(leg.route.length(), leg.autopilot * 1.06f + 10) << leg.what;
            EXPECT_EQ(offTheRoads(leg.route), "") << leg.what;
        }
    }
}

} // namespace
} // namespace sky::test
