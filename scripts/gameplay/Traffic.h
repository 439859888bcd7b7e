#pragma once
#include <array>
#include <limits>
#include <string_view>

#include "scripts/platform/Script.h"

namespace sky {

// Shuttles its object between two points, level and always driving forwards (traffic cars, the menu's
// bus, the pedestrians on their crossings).
//
// A traffic car names its `CarBody`, the part that drives in the lane with its collider (the object
// itself stands on the street's centre line). It then looks ahead along its lane from that body's nose
// and gives way to the bus, to another car and to a pedestrian: it brakes to stand kStandOff short of
// them, waits, and picks up speed again once the way is clear. With nothing in the way it goes at
// `mf_carSpeed` all along, frame for frame as one that never looks.
class CarDriving : public ScriptOf<CarDriving, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr float kArrivalRadius = 1.0f;
    // Giving way.
    static constexpr std::array<std::string_view, 3> kGiveWayTo{"Player", "aicar", "human"};
    static constexpr float kStandOff = 2.0f;    // metres left between its nose and what it waits for
    static constexpr float kBraking = 5.0f;     // m/s², a steady stop from the look ahead's reach
    static constexpr float kPickUp = 2.5f;      // m/s² once the way is clear
    static constexpr float kMargin = 3.0f;      // metres looked beyond the stopping distance
    static constexpr int kLookEvery = 10;       // frames between looks (a sixth of a second)
    static constexpr float kHornAfter = 3.0f;   // seconds behind a standing bus before it sounds its horn
    static constexpr float kStandingBus = 0.5f; // m/s: a bus slower than this stands
    // The car's size as the look ahead sweeps it: half width, half height, half length, and the height
    // of its middle above its body's origin.
    static constexpr float kHalfWidth = 0.9f, kHalfHeight = 0.5f, kHalfLength = 2.1f, kMidHeight = 0.85f;

    ObjectId mt_endPoint;
    ObjectId mv_startPoint;
    bool mb_moveBack = false; // heading back to mv_startPoint
    float mf_carSpeed = 0;    // world units per second
    float _startDist = 0;     // between the two ends, measured every frame
    ObjectId CarBody;         // a traffic car's body in its lane; none: it never looks ahead

    void start() override;
    void update() override;
    void CarDrive();

    // Metres per second it moves at now (0 while it stands or the script is off).
    float pace() const { return enabled() ? pace_ : 0; }
    // What it waits for or brakes for (the object that carries that body), none when the way is clear.
    ObjectId blockedBy() const { return blockedBy_; }

  private:
    // One frame's driving between the ends, where they stand now.
    void drive(Vec3 start, Vec3 end);
    // `turn`: the car's heading this frame.
    float givenWay(float dt, Quat turn);
    void look(Quat turn);
    void waitFor(float dt);

    static constexpr float kOffItsLine = 1e-3f; // metres from where it went: put there by something else

    bool routeMissing_ = false; // said once; the car then stands
    bool headed_ = false;       // heading_ is its turn toward headedFor_ from wentTo_
    Quat heading_{1, 0, 0, 0};
    Vec3 headedFor_{0.0f}, wentTo_{0.0f}, ahead_{0.0f};
    float pace_ = 0;
    float gap_ = std::numeric_limits<float>::infinity(); // metres from its nose, as last seen
    ObjectId blockedBy_;
    int framesToLook_ = 0;
    float waited_ = 0; // seconds standing behind what blocks it
    bool honked_ = false;
};

// Spins a wheel (or an axle with its two wheels) about its own sideways axis. One that names its `Car`
// rolls with it instead: at the full rate while the car goes at `mf_carSpeed` (that car's CarDriving),
// slower as it brakes, not at all while it stands, whether it drives itself or something else moves it
// (the menu's bus on its tween). One without a car always turns.
class WheelRotation : public ScriptOf<WheelRotation, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr float kDegreesPerSecond = 200;
    static constexpr float kMostRate = 2; // times the full rate: a car put elsewhere does not whirl

    ObjectId Car; // an object with CarDriving, or none

    void update() override;

  private:
    float rolling(float dt);
    Vec3 carWas_{0.0f};
    bool carSeen_ = false;
    float step_ = 0; // degrees of the last frame's turn, and that turn
    Quat turn_{1, 0, 0, 0};
};

} // namespace sky
