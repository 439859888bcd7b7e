#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "app/Game.h"
#include "engine/core/Controls.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/vehicle/VehicleTuning.h"
#include "scripts/gameplay/LevelInPlay.h"
#include "scripts/gameplay/Traffic.h"

namespace sky {

namespace {
constexpr float kLaneHalfWidth =
    2.6f; // a bus is 2.5 m wide; what stands within this of its path is in the way
} // namespace

void Autopilot::setOn(bool on) {
    if (on == this->on()) return;
    stage_ = on ? Stage::ToStop : Stage::Off;
    follower_ = RouteFollower();
    sceneLoad_ = 0;
    if (!on) game_.setDriveOverride(std::nullopt);
}

ObjectId Autopilot::activeBus() const {
    Engine& engine = game_.engine();
    return LevelInPlay::of(engine.slots()).activeBus(engine.world());
}

void Autopilot::lost(const std::string& why) {
    game_.engine().log().line("autopilot: " + why);
    stage_ = Stage::Lost;
    game_.setDriveOverride(DriveInput{});
}

namespace {
Vec3 bodyOffset(const World& w, ObjectId mover);

// Whether any point of the stretch a to b comes within `reach` of the route (on the ground).
bool comesNear(Vec3 a, Vec3 b, const std::vector<Vec3>& route, float reach) {
    float len = glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z));
    int steps = std::max(1, int(len / 2));
    for (int k = 0; k <= steps; ++k) {
        Vec3 p = glm::mix(a, b, float(k) / float(steps));
        for (size_t i = 0; i + 1 < route.size(); ++i) {
            Vec2 q(p.x, p.z), s0(route[i].x, route[i].z), s1(route[i + 1].x, route[i + 1].z);
            Vec2 d = s1 - s0;
            float t = glm::dot(d, d) > 0 ? std::clamp(glm::dot(q - s0, d) / glm::dot(d, d), 0.0f, 1.0f) : 0;
            if (glm::distance(q, s0 + d * t) < reach) return true;
        }
    }
    return false;
}
} // namespace

namespace {
// The follower steers for the bus it drives: its own lock and the distance between its axles.
RouteFollower::Tuning busTuning(const World& w, ObjectId bus) {
    RouteFollower::Tuning tuning;
    if (!w.valid(bus)) return tuning;
    if (const VehicleTuning* v = w.at(bus).get<VehicleTuning>()) {
        tuning.maxSteerDegrees = v->maxSteerDegrees;
        tuning.steerAtTopSpeed = v->steerAtTopSpeed;
        tuning.topSpeedKmh = v->topSpeedKmh;
    }
    float front = 0, rear = 0;
    for (ObjectId c : w.at(bus).children()) {
        if (w.at(c).name() == "WheelFL") front = w.at(c).localPosition().z;
        if (w.at(c).name() == "WheelRL") rear = w.at(c).localPosition().z;
    }
    if (rear - front > 1) tuning.wheelbase = rear - front;
    return tuning;
}
} // namespace

bool Autopilot::startRoute(const char* name, Stage next) {
    World& w = game_.engine().world();
    ObjectId route = w.find(name);
    if (!route) return false;
    std::vector<Vec3> points;
    for (ObjectId p : w.at(route).children())
        points.push_back(w.worldPosition(p));
    RouteFollower::Tuning tuning = busTuning(w, activeBus());
    tuning.runOnPastEnd = next == Stage::ToStop; // the pick-up bay is judged: come in straight along it
    follower_ = RouteFollower(points, tuning);
    stage_ = next;
    look_ = {};
    // The movers whose way comes near this route, with their shuttle ends (which never move), and where
    // the traffic's lines cross the route, so that the bus never waits across them.
    watched_.clear();
    crossTraffic_.clear();
    for (ObjectId m : movers_) {
        if (!w.valid(m)) continue; // a boarding passenger, gone aboard
        const CarDriving* drive = w.at(m).get<CarDriving>();
        Watched seen{m, bodyOffset(w, m), w.at(m).tag == "human", false, Vec3(0), Vec3(0), {}};
        for (ObjectId p = m; p; p = w.at(p).parent())
            if (!w.activeSelf(p)) seen.offSwitch = p;
        if (drive && w.valid(drive->mt_endPoint) && w.valid(drive->mv_startPoint)) {
            seen.shuttles = true;
            seen.a = w.worldPosition(drive->mv_startPoint);
            seen.b = w.worldPosition(drive->mt_endPoint);
            if (!comesNear(seen.a, seen.b, points, 15)) continue;
        }
        watched_.push_back(seen);
        if (w.at(m).tag != "aicar" || !seen.shuttles) continue;
        Vec3 a = seen.a, b = seen.b;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Vec3 p = points[i], q = points[i + 1];
            float den = (b.x - a.x) * (q.z - p.z) - (b.z - a.z) * (q.x - p.x);
            if (std::abs(den) < 1e-6f) continue;
            float u = ((p.x - a.x) * (q.z - p.z) - (p.z - a.z) * (q.x - p.x)) / den;
            float t = ((p.x - a.x) * (b.z - a.z) - (p.z - a.z) * (b.x - a.x)) / den;
            // The levels' cars share the town's streets: each crossing is kept once.
            Vec3 c = a + (b - a) * u;
            if (u >= 0 && u <= 1 && t >= 0 && t <= 1 &&
                std::find(crossTraffic_.begin(), crossTraffic_.end(), c) == crossTraffic_.end())
                crossTraffic_.push_back(c);
        }
    }
    // Those behind one switch side by side, so that each frame asks each switch once.
    std::stable_sort(watched_.begin(), watched_.end(), [](const Watched& x, const Watched& y) {
        return x.offSwitch.index != y.offSwitch.index ? x.offSwitch.index < y.offSwitch.index
                                                      : x.offSwitch.generation < y.offSwitch.generation;
    });
    return true;
}

namespace {

struct Foreseen {
    Vec3 at;
    Vec3 heading; // unit, level
};

// Where a shuttling mover will stand `t` seconds from now, going on at `speed`: traffic and pedestrians
// go back and forth between two points. A car's pace now is what counts: one standing to give way to the
// bus stays where it is until the bus has gone by, so a bus that waited for it would wait for ever.
Foreseen shuttleAt(Vec3 from, Vec3 a, Vec3 b, bool towardA, float speed, float t) {
    Vec3 target = towardA ? a : b, other = towardA ? b : a;
    float left = speed * t;
    auto heading = [](Vec3 p, Vec3 to) {
        Vec3 d(to.x - p.x, 0, to.z - p.z);
        float n = glm::length(d);
        return n > 1e-4f ? d / n : Vec3(0, 0, -1);
    };
    for (int bounce = 0; bounce < 8 && left > 0; ++bounce) {
        float d = glm::distance(from, target);
        if (left <= d) return {d > 0 ? from + (target - from) * (left / d) : from, heading(from, target)};
        left -= d;
        from = target;
        std::swap(target, other);
    }
    return {from, heading(from, target)};
}

// A traffic car shuttles on the street's centre line with its body beside it, in the lane on its right
// whichever way it goes: the body's place in the mover's own frame (zero for a mover that is its body).
Vec3 bodyOffset(const World& w, ObjectId mover) {
    const GameObject& o = w.at(mover);
    if (o.get<Collider>()) return Vec3(0);
    for (ObjectId c : o.children())
        if (w.at(c).get<Collider>()) return w.at(c).localPosition();
    return Vec3(0);
}

Vec3 bodyAt(const Foreseen& f, Vec3 offset) {
    Vec3 right(-f.heading.z, 0, f.heading.x); // forward is -z, right +x
    return f.at + right * offset.x - f.heading * offset.z;
}

} // namespace

// Metres of route before the bus must stand to keep clear of every traffic car and pedestrian: one in
// its way now, or one whose path will meet the bus's body in the next seconds if the bus goes on. Once the
// bus cannot stop short of a meeting any more, it goes on through rather than stop on top of it.
float Autopilot::clearAhead(ObjectId bus, float speedKmh, float& squeezeKmh) const {
    const World& w = game_.engine().world();
    // Half the bus's width, half a car's and a hand's breadth: the least room to pass a standing car by.
    constexpr float kSqueezeBerth = 1.25f + 0.9f + 0.5f, kSqueezeKmh = 6;
    squeezeKmh = INFINITY;
    Vec3 busAt = w.worldPosition(bus);
    constexpr float kNose = 6, kBusLength = 12, kHorizon = 8, kStep = 0.25f;
    float v = std::max(0.0f, speedKmh / 3.6f);
    float stopping = v * v / (2 * 5.0f);
    float nearest = INFINITY;
    // What lies farther than its berth outside the box of the route looked along is in nobody's way.
    constexpr float kLookedAlong = 70;
    Vec2 lo, hi;
    follower_.boundsAhead(kLookedAlong, lo, hi);
    auto outside = [&](Vec2 a, Vec2 b, float margin) {
        return a.x > hi.x + margin || a.y > hi.y + margin || b.x < lo.x - margin || b.y < lo.y - margin;
    };
    ObjectId askedSwitch;
    bool switchOff = false;
    for (const Watched& seen : watched_) {
        ObjectId m = seen.id;
        if (seen.offSwitch && seen.offSwitch != askedSwitch) {
            askedSwitch = seen.offSwitch;
            switchOff = !w.activeSelf(askedSwitch);
        }
        if (m == bus || (seen.offSwitch && switchOff) || !w.activeInHierarchy(m)) continue;
        Vec3 at = w.worldPosition(m), offset = seen.offset;
        const CarDriving* drive = w.at(m).get<CarDriving>();
        bool person = seen.person;
        float berth = kLaneHalfWidth + (person ? 1.2f : 1.8f);
        Vec3 body = w.worldTransform(m).rotation * offset + at;
        // What is farther from the bus than the route looked along and what it can cover in the
        // horizon cannot meet it: most of the town's movers, passed over at the cost of a distance.
        float speed = drive && drive->enabled() ? drive->pace() : 0;
        if (glm::distance(Vec2(body.x, body.z), Vec2(busAt.x, busAt.z)) > 70 + berth + 10 + speed * kHorizon)
            continue;
        Vec2 flatBody(body.x, body.z);
        float now =
            outside(flatBody, flatBody, berth) ? INFINITY : follower_.distanceInTheWay(body, berth, 60);
        if (now < INFINITY) {
            // A car standing beside the bus's way to let it by (at a junction the bus takes wide) is
            // passed at a crawl, clear of its side: it waits for the bus, and the bus waiting for it too
            // would stand there for ever.
            bool givesWay = !person && drive && drive->pace() < 0.1f &&
                            follower_.distanceInTheWay(body, kSqueezeBerth, 60) == INFINITY;
            if (givesWay) {
                squeezeKmh = kSqueezeKmh;
                continue;
            }
            nearest = std::min(nearest, now - kNose);
            continue;
        }
        if (!drive || !drive->enabled() || !seen.shuttles) continue;
        Vec3 a = seen.a, b = seen.b;
        // Over the horizon it keeps to its way from here to the end it heads for and between its two
        // ends, with its body at most the offset's length off that way: a way that stays wider than the
        // berth from the route ahead never meets the bus.
        float reach = berth + glm::length(Vec2(offset.x, offset.z)) + 0.01f;
        Vec2 wayLo = glm::min(Vec2(at.x, at.z), glm::min(Vec2(a.x, a.z), Vec2(b.x, b.z)));
        Vec2 wayHi = glm::max(Vec2(at.x, at.z), glm::max(Vec2(a.x, a.z), Vec2(b.x, b.z)));
        if (outside(wayLo, wayHi, reach)) continue;
        Vec3 heading = drive->mb_moveBack ? a : b;
        if (follower_.nearestTo(at, heading, kLookedAlong) >= reach &&
            follower_.nearestTo(a, b, kLookedAlong) >= reach)
            continue;
        for (float t = kStep; t <= kHorizon; t += kStep) {
            Vec3 then = bodyAt(shuttleAt(at, a, b, drive->mb_moveBack, drive->pace(), t), offset);
            Vec2 flatThen(then.x, then.z);
            if (outside(flatThen, flatThen, berth)) continue;
            float meet = follower_.distanceInTheWay(then, berth, kLookedAlong);
            if (meet == INFINITY) continue;
            // Where the bus's nose would be by then, going on and gathering speed gently: at the soonest
            // (for its nose) and at the latest (for its tail, a heavy bus may gather speed slowly).
            float soonest = kNose + v * t + 0.5f * 1.5f * t * t;
            float latest = kNose + v * t + 0.5f * 1.0f * t * t;
            float margin = person ? 1.0f : 2.0f;
            bool overlaps = soonest >= meet - margin && latest - kBusLength <= meet + margin;
            if (!overlaps) continue;
            if (meet - kNose > stopping + 1) nearest = std::min(nearest, meet - kNose);
            break;
        }
    }
    // A careful driver never waits across a street that traffic crosses: where the bus would stand with
    // its body in a crossing it has not yet entered, it stands short of it instead.
    constexpr float kCrossingHalfWidth = 4.5f; // both lanes and a car's half width
    if (nearest < INFINITY)
        for (Vec3 c : crossTraffic_) {
            float s = follower_.distanceInTheWay(c, 1.0f, 80);
            if (s == INFINITY || kNose >= s - kCrossingHalfWidth) continue;
            float nose = kNose + nearest;
            if (nose >= s - kCrossingHalfWidth && nose - kBusLength <= s + kCrossingHalfWidth)
                nearest = std::min(nearest, s - kCrossingHalfWidth - kNose - 1);
        }
    return nearest;
}

// A careful driver comes up to a street that traffic crosses slowly enough to look and stop.
float Autopilot::crossingCap() const {
    constexpr float kNose = 6, kSlowWithin = 45, kCrossingKmh = 26;
    for (Vec3 c : crossTraffic_) {
        float s = follower_.distanceInTheWay(c, 1.0f, kSlowWithin);
        if (s != INFINITY && s > kNose) return kCrossingKmh;
    }
    return INFINITY;
}

void Autopilot::lookAhead(ObjectId bus, float speedKmh, float& clear, float& cap) {
    double now = game_.engine().clock().time;
    bool clearWay = look_.clear > kNear && look_.squeeze == INFINITY;
    if (look_.at < 0 || !clearWay || now - look_.at >= kLookEvery - 1e-9) {
        look_.at = now;
        look_.remaining = follower_.remaining();
        look_.crossing = crossingCap();
        look_.clear = clearAhead(bus, speedKmh, look_.squeeze);
    }
    // What it saw is taken to stand where it stood: the room shrinks by the way come since.
    clear = look_.clear - std::max(0.0f, look_.remaining - follower_.remaining());
    cap = std::min(look_.crossing, look_.squeeze);
}

void Autopilot::update() {
    if (stage_ == Stage::Off) return;
    Engine& engine = game_.engine();
    World& w = engine.world();
    if (engine.activeScene() != "MainGameScene") return;
    if (stage_ == Stage::Lost && sceneLoad_ == engine.sceneLoads()) return;
    if (sceneLoad_ != engine.sceneLoads()) {
        // A new attempt: start from the beginning, and find what moves in it once.
        sceneLoad_ = engine.sceneLoads();
        stage_ = Stage::ToStop;
        follower_ = RouteFollower();
        movers_.clear();
        w.forEach([&](ObjectId id, GameObject& o) {
            if (o.tag == "aicar" || o.tag == "human") movers_.push_back(id);
        });
    }
    ObjectId bus = activeBus();
    if (!bus) return;                                  // the level is still being set up
    if (w.find("HelpOKBtn")) game_.press("HelpOKBtn"); // a player reads the help and closes it
    BodyControl* physics = engine.service<BodyControl>();
    RouteFollower::Pose pose;
    pose.position = w.worldPosition(bus);
    pose.forward = forwardOf(w.worldRotation(bus));
    Vec3 v = physics ? physics->velocity(bus) : Vec3(0);
    pose.speedKmh = glm::dot(v, pose.forward) * 3.6f;

    switch (stage_) {
    case Stage::ToStop:
    case Stage::ToDrop: {
        bool toStop = stage_ == Stage::ToStop;
        if (follower_.points().empty() && !startRoute(toStop ? "RouteToStop" : "RouteToDrop", stage_))
            return lost(std::string("this level has no ") + (toStop ? "RouteToStop" : "RouteToDrop"));
        // Into the bay at a crawl, as a driver does: slow enough to settle on the bay's line and stand
        // straight in it, which is what shows the park button.
        constexpr float kBayApproach = 45, kBayKmh = 14;
        float clear = INFINITY, cap = INFINITY;
        lookAhead(bus, pose.speedKmh, clear, cap);
        if (toStop && follower_.remaining() < kBayApproach) cap = std::min(cap, kBayKmh);
        game_.setDriveOverride(follower_.drive(pose, clear, cap));
        if (!follower_.arrived()) return;
        const char* button = toStop ? "ParkButton" : "DropButton";
        if (!w.find(button)) return; // the trigger has not shown it yet
        if (std::string why = game_.press(button); !why.empty())
            return lost("cannot press " + std::string(button) + ": " + why);
        follower_ = RouteFollower();
        stage_ = toStop ? Stage::Boarding : Stage::Departing;
        boardedAt_ = engine.clock().time;
        return;
    }
    case Stage::Boarding:
        game_.setDriveOverride(DriveInput{});
        // The bus is freed once the passengers are aboard.
        if (engine.clock().time - boardedAt_ > 1 && physics && !physics->isKinematic(bus))
            stage_ = Stage::ToDrop;
        return;
    case Stage::Departing:
        game_.setDriveOverride(DriveInput{});
        return;
    default:
        return;
    }
}

} // namespace sky
