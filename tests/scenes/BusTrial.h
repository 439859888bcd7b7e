#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/Game.h"
#include "engine/core/Controls.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsComponents.h"

namespace sky::test {

// What a player feels of a bus, measured on the bus the gameplay scene drives, through its own body,
// tuning and wheels: on a flat proving ground laid beside the town, clear of every building and car.
struct BusFigures {
    double zeroTo40Seconds = NAN;    // full throttle from a standstill
    float topKmh = NAN;              // the fastest it goes under full throttle on the flat
    float brakeFrom50Metres = NAN;   // full brake from 50 km/h to a standstill
    float turningCircleMetres = NAN; // wall to wall: the diameter the outer front corner sweeps at full
                                     // lock at a walking pace
};

class BusTrial {
  public:
    // `game` is in the gameplay scene with `busName` on; the trial takes over its driving input.
    BusTrial(Game& game, std::string busName) : game_(game), name_(std::move(busName)) {}

    // Empty when the figures were measured; else why not.
    std::string measure(BusFigures& out) {
        bus_ = world().find(name_);
        if (!bus_ || !world().activeInHierarchy(bus_)) return name_ + " is not on";
        const Collider* body = world().at(bus_).get<Collider>();
        if (!body) return name_ + " has no collider";
        outerFrontLeft_ = Vec3(body->center.x - body->size.x / 2, 0, body->center.z - body->size.z / 2);
        layGround();

        // Full throttle on the long straight: the time to 40, then the speed it settles at.
        start({kGroundAt.x, 0, kGroundAt.z + kGroundSize.z / 2 - 50});
        game_.setDriveOverride(input(1, 0, 0));
        float top = 0;
        for (int i = 0; i < kTopSpeedSeconds * 60; ++i) {
            frame();
            float v = speed();
            if (v >= 40 && std::isnan(out.zeroTo40Seconds)) out.zeroTo40Seconds = (i + 1) / 60.0;
            top = std::max(top, v);
        }
        out.topKmh = top;

        // Up to 50, then the brake hard down until it all but stands (below 1 km/h the brake backs it up).
        start({kGroundAt.x, 0, kGroundAt.z + kGroundSize.z / 2 - 50});
        game_.setDriveOverride(input(1, 0, 0));
        for (int i = 0; i < 60 * 60 && speed() < 50; ++i)
            frame();
        Vec3 from = world().worldPosition(bus_);
        game_.setDriveOverride(input(0, 0, 1));
        for (int i = 0; i < 20 * 60 && speed() > 1.5f; ++i)
            frame();
        Vec3 to = world().worldPosition(bus_);
        out.brakeFrom50Metres = glm::length(Vec3(to.x - from.x, 0, to.z - from.z));

        out.turningCircleMetres = turningCircle();
        game_.setDriveOverride(std::nullopt);
        if (game_.engine().activeScene() != "MainGameScene") return "the level ended during the trial";
        return "";
    }

  private:
    static constexpr int kTopSpeedSeconds = 35;
    static constexpr float kWalkingKmh = 5;
    static inline const Vec3 kGroundAt{3000, 0, 0}, kGroundSize{300, 2, 900};

    World& world() { return game_.engine().world(); }
    void frame() { game_.frame(1.0 / 60); }
    float speed() {
        BodyControl* physics = game_.engine().service<BodyControl>();
        return physics ? glm::length(physics->velocity(bus_)) * 3.6f : 0;
    }
    static DriveInput input(float throttle, float steer, float brake) {
        DriveInput in;
        in.throttle = throttle;
        in.steer = steer;
        in.brake = brake;
        return in;
    }
    // One slab 900 m long: against a much longer box the wheels' rays come back ragged and the bus
    // stutters along it.
    void layGround() {
        if (world().find("ProvingGround")) return;
        ObjectId g = world().create("ProvingGround");
        world().setLocalPosition(g, kGroundAt - Vec3(0, kGroundSize.y / 2, 0));
        auto c = std::make_unique<Collider>();
        c->size = kGroundSize;
        world().attach(g, std::move(c));
        world().commit(g);
    }
    // Standing at `at`, facing down the straight (-Z), settled on its springs.
    void start(Vec3 at) {
        world().teleport(bus_, at, Quat(1, 0, 0, 0));
        game_.setDriveOverride(DriveInput{});
        for (int i = 0; i < 60; ++i)
            frame();
    }
    float heading() {
        Vec3 f = world().worldRotation(bus_) * Vec3(0, 0, -1);
        return std::atan2(f.x, -f.z);
    }
    // Full right lock at a walking pace; once the wheels are over and the circle steady, one whole turn
    // of the outer (left) front corner.
    float turningCircle() {
        start(kGroundAt);
        auto crawl = [&] {
            float v = speed();
            game_.setDriveOverride(input(std::clamp(0.15f + (kWalkingKmh - v) * 0.1f, 0.0f, 1.0f), 1, 0));
            frame();
        };
        for (int i = 0; i < 8 * 60; ++i)
            crawl();
        Vec3 lo(INFINITY), hi(-INFINITY);
        float turned = 0, last = heading();
        for (int i = 0; i < 180 * 60 && std::abs(turned) < 2 * glm::pi<float>(); ++i) {
            crawl();
            float h = heading(), d = h - last;
            last = h;
            turned += std::remainder(d, 2 * glm::pi<float>());
            Vec3 corner = world().worldPosition(bus_) + world().worldRotation(bus_) * outerFrontLeft_;
            lo = glm::min(lo, corner);
            hi = glm::max(hi, corner);
        }
        if (std::abs(turned) < 2 * glm::pi<float>()) return NAN;
        return ((hi.x - lo.x) + (hi.z - lo.z)) / 2;
    }

    Game& game_;
    std::string name_;
    ObjectId bus_;
    Vec3 outerFrontLeft_{0.0f};
};

} // namespace sky::test
