#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Controls.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace sky {

class Log;

// One placement channel of a track: keys in rising time order, each a time in seconds and a value.
template <class V> struct AnimationKeys {
    std::vector<double> times;
    std::vector<V> values;
    bool empty() const { return times.empty(); }
    void add(double t, V v) {
        times.push_back(t);
        values.push_back(v);
    }
};

// The keyed local placement of the player's object ("." or "") or of a child below it ("LegL",
// "Body/ArmR"). A channel without keys leaves that part of the placement alone.
struct AnimationTrack {
    std::string path;
    AnimationKeys<Vec3> position;
    AnimationKeys<Quat> rotation; // turned by the shortest way between keys
    AnimationKeys<Vec3> scale;
};

struct AnimationClip {
    std::string name;
    double length = 1; // seconds; a looping clip starts over after it
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

// Between keys a value is mixed linearly (rotations by slerp); before the first key it holds the first,
// after the last the last.
Vec3 sampleKeys(const AnimationKeys<Vec3>& keys, double t);
Quat sampleKeys(const AnimationKeys<Quat>& keys, double t);

// The child of `owner` that a track path names: "." or "" the owner itself, "A/B" the child B of its child
// A. Empty when nothing there has those names.
ObjectId animationTarget(const World& world, ObjectId owner, std::string_view path);

// Named clips on an object, played through AnimationControl (scripts: playAnimation / stopAnimation). The
// "autoplay" clip starts whenever the object becomes active. Scene data "animation":
//   "animation": {"autoplay": "walk", "clips": {
//     "walk": {"length": 1, "loop": true, "tracks": {
//       "LegL": {"rotation": [[0, 0, 30, 0], [0.5, 0, -30, 0], [1, 0, 30, 0]]},
//       "Body": {"position": [[0, 0, 1, 0], [0.25, 0, 1.05, 0], [0.5, 0, 1, 0]]}}}}}
// A key is [time, x, y, z]: seconds from the clip's start (0 to its length, rising), then the local
// position, the rotation as yaw, pitch, roll in degrees (keys less than half a turn apart), or the scale.
// A track path that names no child is a load error.
struct AnimationPlayer : ComponentOf<AnimationPlayer> {
    std::vector<AnimationClip> clips;
    std::string autoplay; // "" for none

    const AnimationClip* find(std::string_view name) const;

    // Both keys are read by hooks of the scene-data parser (engine/data/AnimationClips.cpp).
    template <class Keys> static void sceneKeys(Keys&) {}
};

// Plays the clips of every AnimationPlayer on game time, after the tweens, through the World's setters.
// A clip plays from its start each time it is played; its pose is read from the game time since then, so
// a looping clip wraps exactly however long it runs, and nothing moves while game time stands still. A
// clip whose object or a target is destroyed or deactivated stops where it stands.
class AnimationEngine : public AnimationControl, private ActivationObserver {
  public:
    AnimationEngine(World& world, Log& log, const double& gameTime);
    ~AnimationEngine() override;
    AnimationEngine(const AnimationEngine&) = delete;
    AnimationEngine& operator=(const AnimationEngine&) = delete;

    bool play(ObjectId id, std::string_view clip) override;
    void stop(ObjectId id) override;
    std::string_view playing(ObjectId id) const override;

    // Poses every playing clip at game time `now`; clips that end land on their last keys.
    void update(double now);
    // With nothing drawn (headless), a looping clip that moves only meshes (no other component on or
    // below its targets, so no collider, script or UI moves with it) keeps its time but places nothing.
    // Drawn by default.
    void setDrawn(bool drawn) { drawn_ = drawn; }
    size_t size() const { return playbacks_.size(); }
    void clear() { playbacks_.clear(); }

  private:
    struct Playback {
        ObjectId owner;
        size_t clip; // index among the player's clips
        double start;
        std::vector<ObjectId> targets; // one per track
        bool meshesOnly = false;       // its targets and all below them carry nothing but meshes
    };
    void objectActivated(ObjectId id) override;
    void objectDeactivated(ObjectId id) override;
    // The clip a playback plays, or nullptr once its object or player is gone.
    const AnimationClip* clipOf(const Playback& p) const;
    // Returns false when a target is gone or inactive, so the clip stops.
    // `place`: false checks the targets only.
    bool pose(const Playback& p, const AnimationClip& clip, double t, bool place);
    bool meshesOnly(ObjectId target) const;

    World& world_;
    Log& log_;
    const double& now_;
    std::vector<Playback> playbacks_;
    bool drawn_ = true;
};

} // namespace sky
