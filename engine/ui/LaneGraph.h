#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace sky {

class World;

enum class RoadKind { Street, Junction, Roundabout, Apron };

// A piece of the road network, as scene data marks it ("road": {...}). A street runs along its object's
// local z, `size` metres wide (x) and long (z), with one lane each way a quarter of its width either side
// of the centre line, traffic keeping right. A junction joins the streets that end at its sides; a
// roundabout joins those aimed at its centre, one lane round it anticlockwise seen from above, `size.x`
// its lane's diameter. An apron is open ground (`size` its extent, centred `offset` along local x and z)
// that is driven across in any direction and reached through the junction sides that face it.
struct RoadPiece : ComponentOf<RoadPiece> {
    RoadKind kind = RoadKind::Street;
    Vec2 size{10, 82};
    Vec2 offset{0.0f};

    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("kind", &RoadPiece::kind, {"street", "junction", "roundabout", "apron"})
            .add("size", &RoadPiece::size)
            .range(0.5f, 100000, "m")
            .add("offset", &RoadPiece::offset);
    }
};

// A road piece placed in the world, on the ground (x, z): where its centre is, the unit direction of its
// local z, and its size.
struct RoadPlace {
    RoadKind kind = RoadKind::Street;
    Vec2 center{0.0f};
    Vec2 axis{0, 1};
    Vec2 size{10, 82};
};

// The road pieces active in `world` now, placed (a walk of the world: once per level, not per frame).
std::vector<RoadPlace> roadPlacesOf(World& world);

// A way along the roads, on the ground: points from the start to the goal and the distance driven to
// each of them.
struct LaneRoute {
    std::vector<Vec2> points;
    std::vector<float> along; // metres from the start to each point
    float length() const { return along.empty() ? 0 : along.back(); }
    bool empty() const { return points.size() < 2; }
};

// Where a point stands against a route: its nearest place on it, how far along that lies and how far
// the point is from it.
struct RouteSpot {
    Vec2 nearest{0.0f};
    float along = 0, off = 0;
    int segment = 0; // the leg from points[segment] to points[segment + 1]
};
// With a `heading` (unit), legs driven against it count as farther, so a route that comes back along the
// other lane of a street does not pull the spot onto its later part.
RouteSpot locateOnRoute(const LaneRoute& route, Vec2 point, Vec2 heading = Vec2(0.0f));
// The place on the route `along` metres from its start (held to its ends).
Vec2 pointAlongRoute(const LaneRoute& route, float along);
// Where to point someone who stands `along` metres down the route: the next bend of more than a small
// angle, or, once that is near, a point a little way into the new direction; the goal at the end.
Vec2 nextTurnAim(const LaneRoute& route, float along);

// The lanes of a road network as a directed graph: nodes are places where lanes meet, edges are lanes
// and the turns between them (each a polyline), searched for the shortest way by distance.
class LaneGraph {
  public:
    struct Edge {
        int from = 0, to = 0;
        std::vector<Vec2> points; // from the node `from` to the node `to`
        float length = 0;
        bool lane = false; // a street's lane, which has a way to drive (not a turn, not the apron)
    };

    // Builds the lanes of the pieces and joins them where streets meet junctions, roundabouts, each other
    // or the apron. Pieces that join nothing are left without a way on or off.
    static LaneGraph build(const std::vector<RoadPlace>& pieces);
    // A graph of the given edges between `nodes` points, for tests and tools.
    static LaneGraph of(std::vector<Vec2> nodes, std::vector<Edge> edges);

    const std::vector<Vec2>& nodes() const { return nodes_; }
    const std::vector<Edge>& edges() const { return edges_; }

    // The shortest way from a bus at `start` heading `heading` (unit, on the ground) to `goal`: it begins
    // in the lane the bus drives along (the nearest lane that way) and ends in the lane the goal lies in,
    // or straight across the apron when the goal stands on it. Empty when no way joins them.
    LaneRoute route(Vec2 start, Vec2 heading, Vec2 goal) const;
    // The shortest way that passes `via` on its way to `goal`: there in the lane `via` lies in, and on
    // from there in the direction it arrived. Empty when either part has no way.
    LaneRoute route(Vec2 start, Vec2 heading, Vec2 via, Vec2 goal) const;

    // Whether a bus at `at` heading `heading` (unit) drives in a street's lane against its way: it is
    // within `inLane` metres of the lane's centre line and nearly opposite to it, and no lane its way is
    // as near.
    bool againstLane(Vec2 at, Vec2 heading, float inLane = 1.8f) const;

    bool onApron(Vec2 point) const;

  private:
    struct Spot {
        int edge = -1;
        float along = 0, off = 1e30f;
        Vec2 direction{0.0f};
    };
    Spot nearestOnEdge(int edge, Vec2 point) const;
    int addNode(Vec2 at);
    void addEdge(int from, int to, std::vector<Vec2> points, bool lane);
    void finish();

    std::vector<Vec2> nodes_;
    std::vector<Edge> edges_;
    std::vector<std::vector<int>> out_; // edges leaving each node
    struct Apron {
        Vec2 center, axis, half;
    };
    std::vector<Apron> aprons_;
    std::vector<int> apronIn_, apronOut_; // nodes where lanes reach the apron and leave it
};

// The route the HUD shows: written by the goal pointer whenever it works one out, read by the mini-map.
// One per game (a game slot); `goal` is the goal it leads to, none while nothing is shown. `ahead` is
// the part still to drive, from the bus's place on it, which is what the map draws.
struct DrivingRoute {
    ObjectId goal;
    LaneRoute route;
    std::vector<Vec2> ahead;
};

} // namespace sky
