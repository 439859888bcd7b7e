#include "scripts/gameplay/GoalArrow.h"

#include <algorithm>
#include <cmath>

#include "scripts/gameplay/LevelInPlay.h"

namespace sky {

namespace {

Vec2 ground(Vec3 v) {
    return Vec2(v.x, v.z);
}

Vec2 headingOf(Quat rotation) {
    Vec2 f = ground(rotation * Vec3(0, 0, -1)); // a bus's nose is its local -z
    return glm::length(f) > 1e-5f ? glm::normalize(f) : Vec2(0, -1);
}

constexpr float kMovingSpeed = 2; // metres per second: slower than this is manoeuvring, not driving

} // namespace

float bearingDegrees(Vec3 from, Quat heading, Vec3 to) {
    Vec3 d = to - from, forward = heading * Vec3(0, 0, -1), right = heading * Vec3(1, 0, 0);
    float ahead = d.x * forward.x + d.z * forward.z, side = d.x * right.x + d.z * right.z;
    if (ahead == 0 && side == 0) return 0;
    return glm::degrees(std::atan2(side, ahead));
}

const ScriptType& GoalArrow::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<GoalArrow>("GoalArrow")
                                       .field("Arrow", &GoalArrow::Arrow)
                                       .field("DistanceText", &GoalArrow::DistanceText)
                                       .field("WrongWay", &GoalArrow::WrongWay)
                                       .field("View", &GoalArrow::View)
                                       .field("HalfWidth", &GoalArrow::HalfWidth)
                                       .field("AheadDegrees", &GoalArrow::AheadDegrees)
                                       .field("IconRoll", &GoalArrow::IconRoll)
                                       .field("Stray", &GoalArrow::Stray)
                                       .field("WrongWaySeconds", &GoalArrow::WrongWaySeconds)
                                       .build();
    return type;
}

void GoalArrow::show(bool on) {
    if (shown_ == int(on)) return;
    shown_ = int(on);
    if (isValid(Arrow)) setActive(Arrow, on);
    if (isValid(DistanceText)) setActive(DistanceText, on);
}

void GoalArrow::showWrongWay(bool on) {
    if (wrongWayShown_ == int(on)) return;
    wrongWayShown_ = int(on);
    if (isValid(WrongWay)) setActive(WrongWay, on);
}

void GoalArrow::onDestroy() {
    // The route belongs to this scene's goal; the map must not draw it over the next scene.
    slots().get<DrivingRoute>() = {};
}

void GoalArrow::plan(Vec3 bus, Vec3 goal, Quat heading) {
    if (!graphBuilt_) {
        graph_ = laneGraph();
        graphBuilt_ = true;
    }
    DrivingRoute& shown = slots().get<DrivingRoute>();
    if (isValid(via_)) {
        Vec2 via = ground(position(via_));
        shown.route = graph_.route(ground(bus), headingOf(heading), via, ground(goal));
        viaAlong_ = locateOnRoute(shown.route, via).along;
        if (shown.route.empty()) via_ = {}; // no way by it: the shortest, then
    }
    if (!isValid(via_)) shown.route = graph_.route(ground(bus), headingOf(heading), ground(goal));
    plannedAt_ = time();
    shown.goal = routedGoal_;
}

void GoalArrow::update() {
    const LevelInPlay& level = LevelInPlay::of(slots());
    ObjectId bus = level.activeBus(*this), goal = level.goal(*this);
    // A frozen bus is boarding or departing: there is nowhere to drive to.
    bool shown = bus && goal && isValid(Arrow) && !isKinematic(bus);
    show(shown);
    DrivingRoute& route = slots().get<DrivingRoute>();
    if (!shown) {
        showWrongWay(false);
        againstSince_ = -1;
        if (route.goal) route = {};
        routedGoal_ = {};
        return;
    }

    Vec3 from = position(bus), to = position(goal);
    Quat busTurn = rotation(bus);
    Vec2 heading = headingOf(busTurn);
    if (goal != routedGoal_ || route.goal != goal) {
        routedGoal_ = goal;
        via_ = level.via(*this);
        plan(from, to, busTurn);
    }
    RouteSpot spot = locateOnRoute(route.route, ground(from), heading);
    // Past the place the level routes by: a later detour is worked out without it.
    if (isValid(via_) && spot.along >= viaAlong_) via_ = {};
    // Strayed from the route, or none was found (the bus stood where no lane leads): work it out again,
    // a lost one no more than once a second.
    bool lost = route.route.empty() && time() - plannedAt_ >= 1;
    if (lost || (!route.route.empty() && spot.off > Stray)) {
        via_ = {}; // the player found a way of their own: the shortest from where they are
        plan(from, to, busTurn);
        spot = locateOnRoute(route.route, ground(from), heading);
    }
    route.ahead.clear();
    if (!route.route.empty()) {
        const std::vector<Vec2>& points = route.route.points;
        route.ahead.push_back(spot.nearest);
        route.ahead.insert(route.ahead.end(), points.begin() + spot.segment + 1, points.end());
    }

    // Along the route the arrow points at the next turn; with no way along the streets, at the goal.
    Vec3 aim = to;
    float metresLeft = glm::distance(ground(from), ground(to));
    if (!route.route.empty()) {
        Vec2 next = nextTurnAim(route.route, spot.along);
        aim = Vec3(next.x, to.y, next.y);
        metresLeft = route.route.length() - spot.along + spot.off;
    }

    // From where the camera looks, so that an arrow pointing up means straight ahead on the screen.
    bool seen = isValid(View) && activeInHierarchy(View);
    float bearing = bearingDegrees(seen ? position(View) : from, rotation(seen ? View : bus), aim);
    float along = std::clamp(bearing / std::max(AheadDegrees, 1.0f), -1.0f, 1.0f);
    Vec3 at = localPosition(Arrow);
    setLocalPosition(Arrow, Vec3(along * HalfWidth, at.y, at.z));
    // Roll turns the image counter-clockwise; at IconRoll it points up the screen.
    setRotation(Arrow, quatFromYawPitchRoll(Vec3(0, 0, IconRoll - bearing)));

    // Against the lane for a moment, and moving forward: a slow reverse or a swerve is not wrong-way.
    bool forward = glm::dot(ground(velocity(bus)), heading) > kMovingSpeed;
    bool against = forward && graphBuilt_ && graph_.againstLane(ground(from), heading);
    if (!against)
        againstSince_ = -1;
    else if (againstSince_ < 0)
        againstSince_ = time();
    showWrongWay(against && time() - againstSince_ >= WrongWaySeconds);

    if (!isValid(DistanceText)) return;
    Vec3 label = localPosition(DistanceText);
    setLocalPosition(DistanceText, Vec3(along * HalfWidth, label.y, label.z));
    int metres = int(std::lround(metresLeft));
    if (metres == shownMetres_) return;
    shownMetres_ = metres;
    setText(DistanceText, std::to_string(metres) + " m");
}

} // namespace sky
