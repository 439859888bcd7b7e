#pragma once
#include <unordered_set>
#include <vector>

#include "engine/core/ObjectId.h"

namespace sky {

class Engine;

// One side of a contact: the object that carries the collider that touched, and the object that carries
// its body (the same object for a collider with no Rigidbody above it).
struct ContactParty {
    ObjectId collider;
    ObjectId body;
    bool trigger = false;
};

// Turns the touching pairs of each step into begin, stay and end reports. A solid pair is one report
// per pair of bodies, whichever of their colliders touch; a trigger pair is one per pair of colliders.
// Runs after the step, outside Bullet, so the scripts that hear of it may do anything.
class ContactTracker {
  public:
    // A new pair counts once its colliders are this close (metres); a pair that touched last step goes
    // on while Bullet keeps any contact point, so a resting box does not begin again and again.
    static constexpr float kTouching = 0.005f;

    void beginStep() { current_.clear(); }
    // A pair of Bullet objects with contact points, the nearest `distance` apart (below 0: overlapping).
    void touch(const ContactParty& a, const ContactParty& b, float distance);
    // Reports what began, stayed and ended this step.
    void endStep(Engine& engine);
    // Forgets every pair (the world is going away).
    void clear();

  private:
    struct Pair {
        ContactParty a, b;
        bool trigger;
    };
    struct Key {
        uint64_t a, b;
        bool trigger;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept {
            return k.a * 0x9E3779B97F4A7C15ull ^ (k.b + k.trigger);
        }
    };
    static Key keyOf(const Pair& p);
    static void reportTrigger(Engine& engine, int kind, const Pair& p);

    std::vector<Pair> current_, previous_;
    std::unordered_set<Key, KeyHash> currentKeys_, previousKeys_;
};

} // namespace sky
