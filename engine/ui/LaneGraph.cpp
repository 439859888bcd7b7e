/*
 * Turns the road pieces placed in the world into a directed graph of driving lanes and finds the
 * shortest way over it. roadPlacesOf flattens the pieces onto the ground, build makes nodes and
 * edges from them, and finish lists the edges by the node they leave. The search in route follows
 * only that list, so an edge added later is unseen until finish runs again. The functions at the
 * end work on a finished route, whose points and ascending `along` distances run in parallel.
 */
#include "engine/ui/LaneGraph.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "engine/core/World.h"

namespace sky {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kNone = 1e30f;

// Right of a direction on the ground, traffic keeping right: the world's -z is north, +x east.
Vec2 rightOf(Vec2 d) {
    // North (0, -1) gives (1, 0), which is east.
    return Vec2(-d.y, d.x);
}

// For unit directions this is the sine of the angle between them: near 0 when they are parallel or
// opposite, positive when `b` points to the right of `a`.
float cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

float polylineLength(const std::vector<Vec2>& p) {
    float sum = 0;
    for (size_t i = 1; i < p.size(); ++i)
        sum += glm::distance(p[i - 1], p[i]);
    return sum;
}

// A turn from `p0` heading `d0` to `p1` heading `d1`: a curve through the corner where the two lane lines
// cross, or a straight line where they run on.
std::vector<Vec2> turnCurve(Vec2 p0, Vec2 d0, Vec2 p1, Vec2 d1) {
    float det = cross2(d0, d1);
    // Below about 12 degrees of difference the crossing would lie far off or nowhere. Opposite
    // directions end up here as well, so a turn back is a straight line.
    if (std::abs(det) < 0.2f) return {p0, p1};
    float t = cross2(p1 - p0, d1) / det;
    // From (0, 0) going north to (5, -5) going east, `t` is 5 and the corner (0, -5). A crossing
    // behind the start would pull the curve backwards; the midpoint used instead makes it
    // straight.
    Vec2 corner = t > 0 ? p0 + d0 * t : (p0 + p1) * 0.5f;
    std::vector<Vec2> out;
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i) {
        float s = float(i) / kSteps;
        out.push_back((1 - s) * (1 - s) * p0 + 2 * (1 - s) * s * corner + s * s * p1);
    }
    return out;
}

// The angle round a roundabout's centre that grows the way its traffic goes (anticlockwise from above).
float ringAngle(Vec2 center, Vec2 p) {
    // The y is negated because north is negative: east is 0 and north is a quarter turn. The arc
    // points built for the ring must use the same sign.
    return std::atan2(-(p.y - center.y), p.x - center.x);
}

} // namespace

std::vector<RoadPlace> roadPlacesOf(World& world) {
    std::vector<RoadPlace> out;
    world.forEach([&](ObjectId id, GameObject& o) {
        const RoadPiece* r = o.get<RoadPiece>();
        if (!r || !o.activeInHierarchy()) return;
        Transform t = world.worldTransform(id);
        Vec3 z = t.rotation * Vec3(0, 0, 1), x = t.rotation * Vec3(1, 0, 0);
        // A piece tipped so that its z axis stands upright has no direction on the ground; a fixed
        // axis avoids normalizing a zero vector.
        Vec2 axis = glm::length(Vec2(z.x, z.z)) > 1e-4f ? glm::normalize(Vec2(z.x, z.z)) : Vec2(0, 1);
        Vec2 size = r->size * Vec2(t.scale.x, t.scale.z);
        Vec2 center = Vec2(t.position.x, t.position.z) + Vec2(x.x, x.z) * r->offset.x * t.scale.x +
                      Vec2(z.x, z.z) * r->offset.y * t.scale.z;
        out.push_back({r->kind, center, axis, size});
    });
    return out;
}

int LaneGraph::addNode(Vec2 at) {
    nodes_.push_back(at);
    return int(nodes_.size()) - 1;
}

// Both nodes must exist already. The points are extended where needed so that the edge begins and
// ends at its nodes, within a millimetre; an empty list becomes a straight line. The length is
// measured after that, so it includes the added pieces.
void LaneGraph::addEdge(int from, int to, std::vector<Vec2> points, bool lane) {
    if (points.empty() || glm::distance(points.front(), nodes_[from]) > 1e-3f)
        points.insert(points.begin(), nodes_[from]);
    if (glm::distance(points.back(), nodes_[to]) > 1e-3f) points.push_back(nodes_[to]);
    float length = polylineLength(points);
    edges_.push_back({from, to, std::move(points), length, lane});
}

// Rebuilds the lists from nothing, so it can be called again after more edges are added.
void LaneGraph::finish() {
    out_.assign(nodes_.size(), {});
    for (size_t e = 0; e < edges_.size(); ++e)
        out_[edges_[e].from].push_back(int(e));
}

LaneGraph LaneGraph::of(std::vector<Vec2> nodes, std::vector<Edge> edges) {
    LaneGraph g;
    g.nodes_ = std::move(nodes);
    for (Edge& e : edges)
        g.addEdge(e.from, e.to, std::move(e.points), e.lane);
    g.finish();
    return g;
}

bool LaneGraph::onApron(Vec2 p) const {
    for (const Apron& a : aprons_) {
        // Measured along the apron's own axes, so a rotated apron works too; its border counts as
        // inside.
        Vec2 d = p - a.center;
        if (std::abs(glm::dot(d, rightOf(a.axis))) <= a.half.x && std::abs(glm::dot(d, a.axis)) <= a.half.y)
            return true;
    }
    return false;
}

LaneGraph LaneGraph::build(const std::vector<RoadPlace>& pieces) {
    LaneGraph g;
    // One end of a street: the node where its lane arrives (driving `outward`) and where the other leaves.
    struct End {
        Vec2 at, outward;
        float offset;
        int in = -1, out = -1;
        bool joined = false;
    };
    struct Arm {
        int in, out;
        Vec2 toward; // the way traffic arriving through this arm drives
    };
    std::vector<End> ends;
    std::vector<const RoadPlace*> junctions, rounds;
    for (const RoadPlace& p : pieces) {
        if (p.kind == RoadKind::Street) {
            Vec2 reach = p.axis * (p.size.y * 0.5f);
            // A quarter of the width is the middle of one lane: on a street 8 m wide the lanes run
            // 2 m either side of the centre line.
            ends.push_back({p.center - reach, -p.axis, p.size.x * 0.25f});
            ends.push_back({p.center + reach, p.axis, p.size.x * 0.25f});
        } else if (p.kind == RoadKind::Junction) {
            junctions.push_back(&p);
        } else if (p.kind == RoadKind::Roundabout) {
            rounds.push_back(&p);
        } else {
            g.aprons_.push_back({p.center, p.axis, p.size * 0.5f});
        }
    }
    // True when the centre lies less than `reach` ahead of the street end, or under 2 m behind it,
    // and less than 1.5 m to the side. `outward` has unit length, so both products are in metres.
    auto aimedAt = [](const End& e, Vec2 center, float reach) {
        Vec2 d = center - e.at;
        float ahead = glm::dot(d, e.outward);
        return ahead > -2 && ahead < reach && std::abs(cross2(e.outward, d)) < 1.5f;
    };
    // Arriving traffic drives outward and keeps to its right; leaving traffic drives the other
    // way, so its lane is on the left seen from here. The nodes are made late because a roundabout
    // moves them from the street end onto its ring.
    auto makeNodes = [&](End& e, Vec2 at) {
        e.in = g.addNode(at + rightOf(e.outward) * e.offset);
        e.out = g.addNode(at - rightOf(e.outward) * e.offset);
    };

    // Junctions: every arm's arriving lane turns into every other arm's leaving lane. A side without a
    // street that faces the apron is a gate onto it.
    for (const RoadPlace* j : junctions) {
        std::vector<Arm> arms;
        // An end already joined is skipped, so it belongs to the first junction that claims it.
        for (End& e : ends)
            if (!e.joined && aimedAt(e, j->center, j->size.y * 0.5f + 8)) {
                makeNodes(e, e.at);
                e.joined = true;
                arms.push_back({e.in, e.out, e.outward});
            }
        Vec2 sides[4] = {j->axis, -j->axis, rightOf(j->axis), -rightOf(j->axis)};
        for (Vec2 side : sides) {
            // An arm on this side drives in against the side's direction, hence the negative
            // product; -0.9 allows for about 25 degrees of skew.
            bool taken = std::any_of(arms.begin(), arms.end(),
                                     [&](const Arm& a) { return glm::dot(a.toward, side) < -0.9f; });
            float half = j->size.x * 0.5f, lane = j->size.x * 0.25f;
            // The apron is tested 2 m farther out than the gate itself.
            if (taken || !g.onApron(j->center + side * (half + 6))) continue;
            Vec2 gate = j->center + side * (half + 4);
            int in = g.addNode(gate + rightOf(-side) * lane), out = g.addNode(gate + rightOf(side) * lane);
            arms.push_back({in, out, -side});
            // The names are seen from the apron: the node where traffic leaves the junction is
            // where it enters the apron, and the other way round.
            g.apronIn_.push_back(out);
            g.apronOut_.push_back(in);
        }
        // An arm does not turn back into itself unless it is the only one, where the arriving lane
        // would otherwise lead nowhere.
        for (const Arm& a : arms)
            for (const Arm& b : arms)
                if (&a != &b || arms.size() == 1)
                    g.addEdge(a.in, b.out, turnCurve(g.nodes_[a.in], a.toward, g.nodes_[b.out], -b.toward),
                              false);
    }

    // Roundabouts: the lanes of the streets aimed at the centre meet the ring where they cross it; the
    // ring runs from each such place to the next the way its traffic goes.
    for (const RoadPlace* r : rounds) {
        float radius = r->size.x * 0.5f;
        std::vector<std::pair<float, int>> onRing;
        for (End& e : ends) {
            // A lane farther from the centre line than the radius never crosses the ring, and the
            // square root below needs the offset to be smaller.
            if (e.joined || !aimedAt(e, r->center, radius + 12) || e.offset >= radius) continue;
            // Places both lane nodes exactly on the circle: with radius 10 and offset 2 they sit
            // 9.8 m before the centre.
            float back = std::sqrt(radius * radius - e.offset * e.offset);
            makeNodes(e, r->center - e.outward * back);
            e.joined = true;
            onRing.push_back({ringAngle(r->center, g.nodes_[e.in]), e.in});
            onRing.push_back({ringAngle(r->center, g.nodes_[e.out]), e.out});
        }
        std::sort(onRing.begin(), onRing.end());
        for (size_t i = 0; i < onRing.size(); ++i) {
            auto [from, a] = onRing[i];
            auto [to, b] = onRing[(i + 1) % onRing.size()];
            // The last place runs on to the first across the jump in angle: from 3.0 to -3.0
            // becomes 3.0 to 3.28, a short arc forward instead of a long one backward.
            if (to <= from) to += 2 * kPi;
            std::vector<Vec2> arc;
            // Pieces of at most 10 degrees, and at least one.
            int steps = std::max(1, int(std::ceil((to - from) / (kPi / 18))));
            for (int s = 0; s <= steps; ++s) {
                float t = from + (to - from) * float(s) / float(steps);
                arc.push_back(r->center + radius * Vec2(std::cos(t), -std::sin(t)));
            }
            g.addEdge(a, b, std::move(arc), false);
        }
    }

    // Street ends that meet each other run on; an end that meets nothing turns back.
    for (End& e : ends) {
        // From here on each end has its two nodes, which the loops below index without checking.
        if (e.joined) continue;
        makeNodes(e, e.at);
        e.joined = true;
    }
    std::vector<bool> ranOn(ends.size(), false);
    for (size_t i = 0; i < ends.size(); ++i) {
        if (ranOn[i]) continue;
        for (size_t k = 0; k < ends.size(); ++k) {
            // Two ends meet when they are less than 2.5 m apart and face each other. Each one's
            // arriving lane then continues in the other's leaving lane, and `ranOn` keeps the pair
            // from being linked twice.
            bool meets = k != i && glm::distance(ends[i].at, ends[k].at) < 2.5f &&
                         glm::dot(ends[i].outward, ends[k].outward) < -0.9f;
            if (!meets || ranOn[k]) continue;
            g.addEdge(ends[i].in, ends[k].out, {}, false);
            g.addEdge(ends[k].in, ends[i].out, {}, false);
            ranOn[i] = ranOn[k] = true;
        }
    }
    // A street's own two lanes; ends are stored in pairs, the first at the street's start.
    for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        // These are the only edges marked as lanes; goals off the apron and the wrong-way test
        // consider no others. Each lane goes from the leaving node of one end to the arriving node
        // of the other.
        g.addEdge(ends[i].out, ends[i + 1].in, {}, true);
        g.addEdge(ends[i + 1].out, ends[i].in, {}, true);
    }
    // Dead ends: only where no turn or ring leaves the arriving lane.
    g.finish();
    // This reads the lists of leaving edges, so finish must have run after the edges above were
    // added.
    for (size_t i = 0; i < ends.size(); ++i)
        if (g.out_[ends[i].in].empty()) g.addEdge(ends[i].in, ends[i].out, {}, false);
    // The apron is crossed straight from any gate to any other.
    for (int a : g.apronIn_)
        for (int b : g.apronOut_)
            if (glm::distance(g.nodes_[a], g.nodes_[b]) > 12) g.addEdge(a, b, {}, false);
    // Run once more so that the turns back and the apron crossings can be searched.
    g.finish();
    return g;
}

// Projects the point onto each segment and keeps the closest, the earlier one on a tie. For (0,
// 0), (10, 0), (10, 10) and the point (12, 4) the second segment wins with 14 along and 2 off.
LaneGraph::Spot LaneGraph::nearestOnEdge(int edge, Vec2 p) const {
    Spot best;
    const Edge& e = edges_[edge];
    float before = 0;
    for (size_t i = 1; i < e.points.size(); ++i) {
        Vec2 a = e.points[i - 1], ab = e.points[i] - a;
        float len = glm::length(ab);
        // A segment without length has no direction and would divide by zero.
        if (len < 1e-5f) continue;
        float t = std::clamp(glm::dot(p - a, ab) / (len * len), 0.0f, 1.0f);
        float off = glm::distance(p, a + ab * t);
        if (off < best.off) best = {edge, before + t * len, off, ab / len};
        before += len;
    }
    return best;
}

// True only when a lane within `inLane` metres runs against the heading and none that near runs
// with it: one matching lane settles the answer at once. The limits of 0.5 mean within 60 degrees,
// given a unit heading, so crossing a lane sideways counts as neither.
bool LaneGraph::againstLane(Vec2 at, Vec2 heading, float inLane) const {
    bool against = false;
    for (size_t e = 0; e < edges_.size(); ++e) {
        if (!edges_[e].lane) continue;
        Spot s = nearestOnEdge(int(e), at);
        if (s.off > inLane) continue;
        float along = glm::dot(s.direction, heading);
        if (along > 0.5f) return false;
        against = against || along < -0.5f;
    }
    return against;
}

// Links the start and the goal to nodes of the graph, runs Dijkstra's search from the start's
// links, then joins the pieces of the cheapest way into one line. A way along a single lane or
// straight over the apron competes as `direct`. The result is empty when nothing connects the two.
LaneRoute LaneGraph::route(Vec2 start, Vec2 heading, Vec2 goal) const {
    // Ways onto the graph from the start and off it to the goal: a node, the metres to or from it and the
    // points on the way.
    struct Link {
        int node;
        float cost;
        std::vector<Vec2> points;
    };
    std::vector<Link> sources, targets;
    std::vector<Vec2> direct; // start to goal without the graph, when both lie along one lane
    float directCost = kNone;

    // The points strictly between two distances along the edge; callers add the places at the
    // limits themselves with pointAt.
    auto edgePart = [&](const Edge& e, float from, float to) {
        std::vector<Vec2> out;
        float before = 0;
        for (size_t i = 0; i < e.points.size(); ++i) {
            float at = i == 0 ? 0 : before + glm::distance(e.points[i - 1], e.points[i]);
            if (at > from && at < to) out.push_back(e.points[i]);
            before = at;
        }
        return out;
    };
    auto pointAt = [&](const Edge& e, float along) {
        float before = 0;
        for (size_t i = 1; i < e.points.size(); ++i) {
            float len = glm::distance(e.points[i - 1], e.points[i]);
            if (before + len >= along && len > 0)
                return glm::mix(e.points[i - 1], e.points[i], (along - before) / len);
            before += len;
        }
        // Reached when `along` passes the summed length, for instance by rounding.
        return e.points.back();
    };

    // The start: in the nearest lane or turn its way, else the nearest one at all, else the apron.
    Spot ahead, any;
    for (size_t e = 0; e < edges_.size(); ++e) {
        // Edges leaving an entrance to the apron are crossings of it. A start on the apron must
        // not snap to one, as it can drive straight to a gate.
        bool onApronEdge = std::find(apronIn_.begin(), apronIn_.end(), edges_[e].from) != apronIn_.end();
        if (onApronEdge) continue;
        Spot s = nearestOnEdge(int(e), start);
        if (s.off < any.off) any = s;
        if (glm::dot(s.direction, heading) > 0.3f && s.off < ahead.off) ahead = s;
    }
    // A lane going the right way is preferred even if another is nearer, but only within 10 m.
    Spot from = ahead.off < 10 ? ahead : any;
    // Standing on the apron but within 4 m of an edge still counts as being on that edge.
    bool startOnApron = onApron(start) && from.off > 4;
    if (startOnApron) {
        for (int n : apronOut_)
            sources.push_back({n, glm::distance(start, nodes_[n]), {start}});
    } else if (from.edge >= 0) {
        const Edge& e = edges_[from.edge];
        std::vector<Vec2> pts{start, pointAt(e, from.along)};
        for (Vec2 p : edgePart(e, from.along, kNone))
            pts.push_back(p);
        // The start can only drive on to the end of its edge, so the cost is what remains of it.
        // The step sideways onto the edge is not counted, nor is it in `directCost`.
        sources.push_back({e.to, e.length - from.along, pts});
    }

    // The goal: on the apron, reached straight from any gate; else in the nearest street lane.
    if (onApron(goal)) {
        for (int n : apronIn_)
            targets.push_back({n, glm::distance(goal, nodes_[n]), {goal}});
        if (startOnApron) direct = {start, goal}, directCost = glm::distance(start, goal);
    } else {
        Spot to;
        for (size_t e = 0; e < edges_.size(); ++e) {
            if (!edges_[e].lane) continue;
            Spot s = nearestOnEdge(int(e), goal);
            if (s.off < to.off) to = s;
        }
        if (to.edge >= 0) {
            const Edge& e = edges_[to.edge];
            // A goal beside the lane (a lay-by, a yard) is the last step off it.
            std::vector<Vec2> pts = edgePart(e, 0, to.along);
            pts.push_back(pointAt(e, to.along));
            pts.push_back(goal);
            targets.push_back({e.from, to.along + to.off, pts});
            // Only a goal ahead on the same lane can be reached directly; one behind needs a way
            // round through the graph. From 30 to 80 along with the goal 3 m off, the cost is 53.
            if (!startOnApron && from.edge == to.edge && to.along >= from.along) {
                direct = {start, pointAt(e, from.along)};
                for (Vec2 p : edgePart(e, from.along, to.along))
                    direct.push_back(p);
                direct.push_back(pointAt(e, to.along));
                direct.push_back(goal);
                directCost = to.along - from.along + to.off;
            }
        }
    }

    // Shortest distances from the sources over the graph.
    std::vector<float> dist(nodes_.size(), kNone);
    // How each node was reached: by an edge or by a source link. Improving a source node through
    // an edge clears its `viaSource`, so the walk back continues past it.
    std::vector<int> viaEdge(nodes_.size(), -1), viaSource(nodes_.size(), -1);
    using Item = std::pair<float, int>;
    // std::greater puts the smallest distance on top; the default order would give the largest.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    for (size_t s = 0; s < sources.size(); ++s)
        if (sources[s].cost < dist[sources[s].node]) {
            dist[sources[s].node] = sources[s].cost;
            viaSource[sources[s].node] = int(s);
            open.push({sources[s].cost, sources[s].node});
        }
    while (!open.empty()) {
        auto [d, n] = open.top();
        open.pop();
        // A node is queued again whenever its distance improves; older entries are dropped here.
        if (d > dist[n]) continue;
        for (int e : out_[n]) {
            float nd = d + edges_[e].length;
            int to = edges_[e].to;
            if (nd >= dist[to]) continue;
            dist[to] = nd;
            viaEdge[to] = e;
            viaSource[to] = -1;
            open.push({nd, to});
        }
    }

    int best = -1;
    // A way over the graph must beat the direct one. An unreached node keeps the distance 1e30,
    // which is never below this, so `best` stays -1 and `direct` may be empty.
    float bestCost = directCost;
    for (size_t t = 0; t < targets.size(); ++t)
        if (dist[targets[t].node] + targets[t].cost < bestCost) {
            bestCost = dist[targets[t].node] + targets[t].cost;
            best = int(t);
        }
    std::vector<Vec2> points;
    if (best < 0) {
        points = direct;
    } else {
        std::vector<int> chain;
        int n = targets[best].node;
        // Walks from the goal's node back to a source node, which is why the edges are added in
        // reverse below.
        while (viaEdge[n] >= 0 && viaSource[n] < 0) {
            chain.push_back(viaEdge[n]);
            n = edges_[viaEdge[n]].from;
        }
        points = sources[viaSource[n]].points;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            points.insert(points.end(), edges_[*it].points.begin(), edges_[*it].points.end());
        points.push_back(nodes_[targets[best].node]);
        points.insert(points.end(), targets[best].points.begin(), targets[best].points.end());
    }

    LaneRoute route;
    // Joined pieces repeat their shared points. Dropping those within 0.25 m of the last one kept
    // makes `along` strictly ascending and leaves no zero-length legs.
    for (Vec2 p : points)
        if (route.points.empty() || glm::distance(route.points.back(), p) > 0.25f) {
            float before =
                route.along.empty() ? 0 : route.along.back() + glm::distance(route.points.back(), p);
            route.points.push_back(p);
            route.along.push_back(before);
        }
    if (route.points.size() < 2) route = {};
    return route;
}

// The second leg starts where the first one ended and takes its final direction as the heading, so
// it prefers lanes that carry on past `via`. If either leg fails, the whole route is empty.
LaneRoute LaneGraph::route(Vec2 start, Vec2 heading, Vec2 via, Vec2 goal) const {
    LaneRoute first = route(start, heading, via);
    if (first.empty()) return {};
    Vec2 last = first.points.back() - first.points[first.points.size() - 2];
    LaneRoute rest = route(first.points.back(), glm::normalize(last), goal);
    if (rest.empty()) return {};
    float base = first.length();
    // Starts at 1 because the first point of the rest is already the last of the first leg. With a
    // first leg of 120 m, 15 m along the rest becomes 135.
    for (size_t i = 1; i < rest.points.size(); ++i) {
        first.points.push_back(rest.points[i]);
        first.along.push_back(base + rest.along[i]);
    }
    return first;
}

// Picks the nearest leg, with a penalty for those against the heading, so that a route using a
// street both ways is located on the right pass. A leg 1 m away but opposed scores 9 and loses to
// one 4 m away. `off` stays the true distance without the penalty; for an empty route it is 1e30.
RouteSpot locateOnRoute(const LaneRoute& route, Vec2 p, Vec2 heading) {
    constexpr float kAgainst = 8; // metres a leg driven the other way counts farther
    RouteSpot best;
    best.off = kNone;
    float bestScore = kNone;
    for (size_t i = 1; i < route.points.size(); ++i) {
        Vec2 a = route.points[i - 1], ab = route.points[i] - a;
        float len2 = glm::dot(ab, ab);
        float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        Vec2 at = a + ab * t;
        float off = glm::distance(p, at);
        float score = off + (glm::dot(ab, heading) < 0 ? kAgainst : 0);
        if (score < bestScore) {
            bestScore = score;
            best = {at, route.along[i - 1] + t * (route.along[i] - route.along[i - 1]), off, int(i - 1)};
        }
    }
    if (route.points.size() == 1) best = {route.points[0], 0, glm::distance(p, route.points[0]), 0};
    return best;
}

// Distances outside the route give its first or last point. For `along` values 0, 10, 25 and a
// distance of 16, the search finds index 2 and the point 0.4 of the way along that leg.
Vec2 pointAlongRoute(const LaneRoute& route, float along) {
    if (route.points.empty()) return Vec2(0.0f);
    if (along <= 0) return route.points.front();
    auto it = std::lower_bound(route.along.begin(), route.along.end(), along);
    if (it == route.along.end()) return route.points.back();
    size_t i = size_t(it - route.along.begin());
    if (i == 0) return route.points.front();
    float span = route.along[i] - route.along[i - 1];
    return glm::mix(route.points[i - 1], route.points[i],
                    span > 0 ? (along - route.along[i - 1]) / span : 1.0f);
}

// The point to steer attention to: the next real bend while it is more than 15 m off, then a place
// 15 m beyond it, or the route's end if no bend is left. From 100 m along, a bend at 130 is
// returned itself; one at 114 gives the point at 129.
Vec2 nextTurnAim(const LaneRoute& route, float along) {
    constexpr float kBendDegrees = 20, kNear = 15, kInto = 15;
    if (route.empty()) return route.points.empty() ? Vec2(0.0f) : route.points.back();
    size_t seg =
        size_t(std::upper_bound(route.along.begin(), route.along.end(), along) - route.along.begin());
    // Exactly on a corner the leg after it is chosen. The clamp keeps positions before the start
    // or past the end on the first or last leg.
    seg = std::clamp<size_t>(seg, 1, route.points.size() - 1);
    Vec2 first = route.points[seg] - route.points[seg - 1];
    first = glm::length(first) > 0 ? glm::normalize(first) : Vec2(0, -1);
    float cosBend = std::cos(glm::radians(kBendDegrees));
    for (size_t i = seg + 1; i < route.points.size(); ++i) {
        Vec2 d = route.points[i] - route.points[i - 1];
        // Compared with the current leg, not the previous one, so a curve made of many small bends
        // counts once it has turned 20 degrees in total.
        if (glm::length(d) <= 0 || glm::dot(glm::normalize(d), first) >= cosBend) continue;
        float bendAt = route.along[i - 1];
        if (bendAt - along > kNear) return route.points[i - 1];
        return pointAlongRoute(route, bendAt + kInto);
    }
    return route.points.back();
}

} // namespace sky
