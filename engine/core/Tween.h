#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace sky {

class World;

enum Axis : uint8_t { AxisX = 1, AxisY = 2, AxisZ = 4, AxisXYZ = 7 };
enum class Ease { Linear, Spring };
enum class TweenDirection { To, From };

// A move tween of one object's position. Targets are absolute values on the named axes; axes not named
// keep their values. "To" moves from where the object stands when the motion starts to the values;
// "From" puts the object at the values at once, when requested, and after the delay moves it back to
// where it stood at the request.
struct MoveTweenDesc {
    ObjectId target;
    uint8_t axes = AxisXYZ;
    Vec3 values{0.0f};   // only the named axes are read
    bool local = false;  // parent's coordinates when true, world coordinates otherwise
    double duration = 1; // seconds of game time
    double delay = 0;    // seconds before the motion starts
    Ease ease = Ease::Linear;
    TweenDirection direction = TweenDirection::To;
};

// Runs every move tween on game time. One tween moves an object at a time: when a tween begins on an
// object that another is still moving, the running one stops where it is.
class TweenEngine {
public:
    explicit TweenEngine(World& world) : world_(world) {}
    // Returns the tween's id (never 0). "From" places the object here and now.
    uint32_t move(const MoveTweenDesc& desc, double now);
    // Stops every tween of the object, leaving it where it is.
    void cancel(ObjectId target);
    // Advances all tweens to `now`. Tweens that end land exactly on their targets before tweens that
    // begin this frame take over their objects.
    void update(double now);
    size_t size() const { return tweens_.size(); }
    bool moving(ObjectId target) const;
    void clear() { tweens_.clear(); }

    // The easing curve on [0, 1]; spring overshoots, settles and ends exactly at 1.
    static float ease(Ease e, float t);

private:
    struct Tween {
        uint32_t id;
        MoveTweenDesc desc;
        double start; // game time the motion starts
        bool begun = false;
        Vec3 from{0.0f}, to{0.0f};
        bool done = false;
    };
    Vec3 read(const Tween& t) const;
    void write(const Tween& t, Vec3 v);
    // Returns true when the tween has landed.
    bool advance(Tween& t, double now);
    void begin(Tween& t);

    World& world_;
    std::vector<Tween> tweens_;
    uint32_t nextId_ = 1;
};

} // namespace sky
