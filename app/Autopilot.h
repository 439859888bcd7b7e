#pragma once
#include <string>
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/ui/DriveInput.h"
#include "engine/vehicle/RouteFollower.h"

namespace sky {

class Game;

// Plays a level the way a careful player would, through the real controls: it drives the active bus
// along the level's route to the stop ("RouteToStop", its children in order), presses the park button,
// waits out the boarding, drives the route to the drop-off ("RouteToDrop") and presses the drop button,
// braking for traffic cars and pedestrians in its way. The routes are scene data of each level group.
class Autopilot {
  public:
    enum class Stage { Off, ToStop, Boarding, ToDrop, Departing, Lost };

    explicit Autopilot(Game& game) : game_(game) {}
    void setOn(bool on);
    bool on() const { return stage_ != Stage::Off; }
    Stage stage() const { return stage_; }
    // Before each frame: works the controls for this frame.
    void update();

  private:
    ObjectId activeBus() const;
    bool startRoute(const char* name, Stage next);
    // `squeezeKmh`: the most the bus may drive to pass a car that stands to let it by.
    float clearAhead(ObjectId bus, float speedKmh, float& squeezeKmh) const;
    float crossingCap() const;
    // The room ahead and the caps for this frame. While the last look saw the way clear for kNear metres
    // it looks again every kLookEvery seconds (what comes within the next seconds is foreseen long
    // before it is near), and in between takes that look, less the way the bus has come along the route
    // since; while something stands or comes nearer than that, it looks every frame.
    void lookAhead(ObjectId bus, float speedKmh, float& outClear, float& outCap);
    void lost(const std::string& why);

    static constexpr double kLookEvery = 0.05; // seconds: three frames at 60 frames a second
    static constexpr float kNear = 30;         // metres of room ahead below which it looks every frame

    Game& game_;
    Stage stage_ = Stage::Off;
    RouteFollower follower_;
    std::vector<ObjectId> movers_; // traffic cars and pedestrians of the scene, found once per scene
    struct Watched {
        ObjectId id;
        Vec3 offset; // its body in its own frame
        bool person, shuttles;
        Vec3 a, b; // the ends it shuttles between
        // The outermost object above it (or itself) that was switched off when the route began, if any:
        // while that stays off, so does the mover. Most movers belong to the levels not played.
        ObjectId offSwitch;
    };
    std::vector<Watched> watched_;   // the movers whose way comes near the route being driven
    std::vector<Vec3> crossTraffic_; // where traffic's lines cross the route being driven
    uint64_t sceneLoad_ = 0;         // the attempt the routes and movers belong to
    struct Look {
        double at = -1; // game time of the look; below zero: look at the next frame
        float clear = 0, squeeze = 0, crossing = 0;
        float remaining = 0; // of the route, as the follower stood when it looked
    } look_;
    double boardedAt_ = 0;
};

} // namespace sky
