#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"
#include "engine/core/TweenDesc.h"

namespace sky {

class World;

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
    void clear() {
        tweens_.clear();
        running_.clear();
    }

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
    // The last write: world targets are met to the bit, so positions compare equal to their targets.
    void land(const Tween& t);
    bool owns(const Tween& t) const;
    // Returns true when the tween has landed.
    bool advance(Tween& t, double now);
    void begin(Tween& t);

    World& world_;
    std::vector<Tween> tweens_;
    std::unordered_map<ObjectId, uint32_t> running_; // the tween moving each object right now
    uint32_t nextId_ = 1;
};

} // namespace sky
