#include <gtest/gtest.h>

#include "engine/ui/LaneGraph.h"

namespace sky::test {
namespace {

using Edge = LaneGraph::Edge;

// A lane from node `a` to node `b`, straight.
Edge lane(int a, int b) {
    return {a, b, {}, 0, true};
}

// A one-way square, 100 m a side, driven clockwise seen from above (east along the north side, -z up),
// with a shortcut from its north-west corner to its south-east corner that is longer than the way round.
//   0 (0,0) -> 1 (100,0) -> 2 (100,100) -> 3 (0,100) -> 0, and 0 -> 2 bent through (-200, 50).
LaneGraph square() {
    std::vector<Vec2> nodes{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    std::vector<Edge> edges{
        lane(0, 1), lane(1, 2), lane(2, 3), lane(3, 0), {0, 2, {{0, 0}, {-200, 50}, {100, 100}}, 0, false}};
    return LaneGraph::of(nodes, edges);
}

TEST(LaneGraph, TheSearchFindsTheShortestWayTheLanesAllow) {
    LaneGraph g = square();
    const Vec2 east{1, 0}, west{-1, 0};
    struct Case {
        const char* what;
        Vec2 start, heading, goal;
        float length;
    } cases[] = {
        {"ahead in the same lane: straight there", {10, 0}, east, {60, 0}, 50},
        {"behind in the same lane: all the way round", {60, 0}, east, {10, 0}, 350},
        {"round one corner", {50, 0}, east, {100, 50}, 100},
        {"a goal beside the lane is the last step off it", {10, 0}, east, {60, -4}, 54},
        {"the long shortcut is not taken", {0, 50}, {0, -1}, {100, 60}, 50 + 100 + 60},
        // Facing the wrong way in a one-way lane, the route still follows the lane's way.
        {"facing against the lane", {50, 0}, west, {20, 0}, 370},
    };
    for (const Case& c : cases) {
        LaneRoute r = g.route(c.start, c.heading, c.goal);
        ASSERT_FALSE(r.empty()) << c.what;
        EXPECT_NEAR(r.length(), c.length, 0.5f) << c.what;
        EXPECT_NEAR(glm::distance(r.points.back(), c.goal), 0, 0.01f) << c.what;
        EXPECT_NEAR(glm::distance(r.points.front(), c.start), 0, 0.01f) << c.what;
    }
}

TEST(LaneGraph, NoRouteWhereNoLaneLeads) {
    // Two lanes that do not meet: from the first the second cannot be reached.
    LaneGraph g = LaneGraph::of({{0, 0}, {50, 0}, {0, 30}, {50, 30}}, {lane(0, 1), lane(2, 3)});
    EXPECT_TRUE(g.route({10, 0}, {1, 0}, {40, 30}).empty());
    EXPECT_FALSE(g.route({10, 0}, {1, 0}, {40, 0}).empty());
}

TEST(LaneRoute, DistanceAlongAndTheNextTurn) {
    // 100 m east, then 60 m south (+z).
    LaneGraph g = LaneGraph::of({{0, 0}, {100, 0}, {100, 60}}, {lane(0, 1), lane(1, 2)});
    LaneRoute r = g.route({0, 0}, {1, 0}, {100, 60});
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_FLOAT_EQ(r.length(), 160);

    struct Case {
        const char* what;
        Vec2 at;
        float along, off;
    } spots[] = {
        {"on the first leg", {30, 0}, 30, 0},
        {"beside the first leg", {30, -4}, 30, 4},
        {"on the second leg", {100, 20}, 120, 0},
        {"past the end", {100, 90}, 160, 30},
    };
    for (const Case& c : spots) {
        RouteSpot s = locateOnRoute(r, c.at);
        EXPECT_NEAR(s.along, c.along, 1e-3f) << c.what;
        EXPECT_NEAR(s.off, c.off, 1e-3f) << c.what;
    }
    EXPECT_NEAR(glm::distance(pointAlongRoute(r, 130), Vec2(100, 30)), 0, 1e-3f);

    // Out along one lane and back along the other, 5 m apart: a bus a little nearer the way back but
    // heading out is still on the way out.
    LaneRoute outAndBack;
    outAndBack.points = {{0, 0}, {100, 0}, {100, 5}, {0, 5}};
    outAndBack.along = {0, 100, 105, 205};
    EXPECT_NEAR(locateOnRoute(outAndBack, {40, 2.6f}, {1, 0}).along, 40, 1e-3f);
    EXPECT_NEAR(locateOnRoute(outAndBack, {40, 2.6f}, {-1, 0}).along, 165, 1e-3f);
    EXPECT_NEAR(locateOnRoute(outAndBack, {40, 2.6f}).along, 165, 1e-3f) << "without a heading, the nearest";
    EXPECT_NEAR(glm::distance(pointAlongRoute(r, -5), Vec2(0, 0)), 0, 1e-3f);

    // Far from the bend the aim is the bend; near it, a point into the new street; after it, the end.
    EXPECT_NEAR(glm::distance(nextTurnAim(r, 20), Vec2(100, 0)), 0, 1e-3f);
    Vec2 near = nextTurnAim(r, 95);
    EXPECT_NEAR(near.x, 100, 1e-3f);
    EXPECT_GT(near.y, 5) << "close to the turn the arrow leads into it";
    EXPECT_NEAR(glm::distance(nextTurnAim(r, 120), Vec2(100, 60)), 0, 1e-3f);
}

// Four streets 82 m long meeting at a junction at the origin; their outer ends lead nowhere.
std::vector<RoadPlace> crossroads() {
    std::vector<RoadPlace> p{{RoadKind::Junction, {0, 0}, {0, 1}, {10, 10}}};
    for (Vec2 d : {Vec2(0, 1), Vec2(0, -1), Vec2(1, 0), Vec2(-1, 0)})
        p.push_back({RoadKind::Street, d * 50.0f, d, {10, 82}});
    return p;
}

TEST(LaneGraph, StreetsHaveARightHandLaneEachWay) {
    LaneGraph g = LaneGraph::build(crossroads());
    const Vec2 north{0, -1}, south{0, 1};
    // The south street: northbound traffic keeps to the east side (x = 2.5), southbound to the west.
    EXPECT_FALSE(g.againstLane({2.5f, 50}, north));
    EXPECT_TRUE(g.againstLane({-2.5f, 50}, north));
    EXPECT_FALSE(g.againstLane({-2.5f, 50}, south));
    EXPECT_TRUE(g.againstLane({2.5f, 50}, south));
    EXPECT_FALSE(g.againstLane({1.5f, 50}, {1, 0})) << "crossing the street is not against a lane";
    EXPECT_FALSE(g.againstLane({0, 0}, north)) << "inside the junction there is no lane";

    // A goal across the street from the bus: up to the junction, round by a side street and back.
    LaneRoute r = g.route({2.5f, 60}, north, {-2.5f, 60});
    ASSERT_FALSE(r.empty());
    EXPECT_GT(r.length(), 2 * 50 + 2 * 82);
    bool throughJunction = false;
    for (Vec2 p : r.points)
        throughJunction = throughJunction || glm::length(p) < 6;
    EXPECT_TRUE(throughJunction);
    EXPECT_NEAR(r.points.back().x, -2.5f, 0.01f) << "ends in the lane the goal lies in";
}

TEST(LaneGraph, TheApronIsReachedThroughTheJunctionSideFacingIt) {
    // A street north into a junction whose north side opens onto an apron.
    std::vector<RoadPlace> p{{RoadKind::Junction, {0, 0}, {0, 1}, {10, 10}},
                             {RoadKind::Street, {0, 50}, {0, 1}, {10, 82}},
                             {RoadKind::Apron, {0, -70}, {0, 1}, {200, 120}}};
    LaneGraph g = LaneGraph::build(p);
    const Vec2 stand{30, -60};
    LaneRoute r = g.route({2.5f, 60}, {0, -1}, stand);
    ASSERT_FALSE(r.empty());
    EXPECT_NEAR(glm::distance(r.points.back(), stand), 0, 0.01f);
    EXPECT_NEAR(r.length(), 69 + glm::distance(Vec2(2.5f, -9), stand), 3.0f);
    // And back from the apron into the street's southbound lane.
    LaneRoute back = g.route(stand, {0, 1}, {-2.5f, 40});
    ASSERT_FALSE(back.empty());
    EXPECT_NEAR(back.points.back().x, -2.5f, 0.01f);
}

TEST(LaneGraph, RoundaboutTrafficGoesAnticlockwise) {
    // A roundabout at the origin with streets to the west and north; west to north is a quarter of the
    // ring the long way (three quarters), since its traffic goes round anticlockwise seen from above.
    std::vector<RoadPlace> p{{RoadKind::Roundabout, {0, 0}, {0, 1}, {40, 40}},
                             {RoadKind::Street, {-57.5f, 0}, {1, 0}, {10, 82}},
                             {RoadKind::Street, {0, -57.5f}, {0, 1}, {10, 82}}};
    LaneGraph g = LaneGraph::build(p);
    LaneRoute r = g.route({-60, 2.5f}, {1, 0}, {2.5f, -60});
    ASSERT_FALSE(r.empty());
    bool south = false, east = false;
    for (Vec2 q : r.points) {
        south = south || q.y > 15;
        east = east || q.x > 15;
    }
    EXPECT_TRUE(south && east) << "round by the south and the east";
}

} // namespace
} // namespace sky::test
