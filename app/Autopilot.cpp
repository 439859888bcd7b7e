#include "app/Autopilot.h"

#include <cmath>

#include "app/Game.h"
#include "engine/core/Controls.h"

namespace sky {

namespace {
constexpr const char* kBuses[] = {"Bus1", "Bus2", "Bus3", "Bus4", "Bus5", "Bus6"};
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
    for (const char* name : kBuses)
        if (ObjectId id = game_.engine().world().find(name)) return id;
    return {};
}

void Autopilot::lost(const std::string& why) {
    game_.engine().log().line("autopilot: " + why);
    stage_ = Stage::Lost;
    game_.setDriveOverride(DriveInput{});
}

bool Autopilot::startRoute(const char* name, Stage next) {
    World& w = game_.engine().world();
    ObjectId route = w.find(name);
    if (!route) return false;
    std::vector<Vec3> points;
    for (ObjectId p : w.at(route).children())
        points.push_back(w.worldPosition(p));
    follower_ = RouteFollower(points);
    stage_ = next;
    return true;
}

// Metres along the bus's way to the nearest traffic car or pedestrian standing in it.
float Autopilot::clearAhead(ObjectId bus, Vec3 position, Vec3 forward) const {
    const World& w = game_.engine().world();
    Vec2 p(position.x, position.z), f = glm::normalize(Vec2(forward.x, forward.z));
    Vec2 right(-f.y, f.x);
    float nearest = INFINITY;
    for (ObjectId m : movers_) {
        if (m == bus || !w.activeInHierarchy(m)) continue;
        Vec3 at3 = w.worldPosition(m);
        Vec2 d = Vec2(at3.x, at3.z) - p;
        float ahead = glm::dot(d, f), side = std::abs(glm::dot(d, right));
        // Its own half-width (a car's, a walker's) counts too; the bus's nose is 5 m ahead of its middle.
        if (ahead > 0 && ahead < 60 && side < kLaneHalfWidth + 1.2f) nearest = std::min(nearest, ahead - 5);
    }
    return nearest;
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
    if (!bus) return; // the level is still being set up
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
        game_.setDriveOverride(follower_.drive(pose, clearAhead(bus, pose.position, pose.forward)));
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
