/*
 * Poses objects from keyed clips as a function of game time. Playing a clip resolves its track
 * paths to objects once and adds a playback to a shared list; the per-frame update looks the clip
 * up again, works out the time within it and writes sampled values through the world. Playbacks
 * leave the list when stopped, when their object is deactivated, when they end or when a target
 * fails.
 */
#include "engine/core/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Visuals.h"

namespace sky {

namespace {
// Absorbs rounding in the subtracted times: a 1 s clip at 0.9999999999 s counts as ended now, not
// a frame later.
constexpr double kTimeEpsilon = 1e-9;

Vec3 mixValues(Vec3 a, Vec3 b, float f) {
    return a + (b - a) * f;
}
Quat mixValues(Quat a, Quat b, float f) {
    return glm::slerp(a, b, f);
}

// Needs at least one key; pose() skips empty channels. With keys at 0, 0.5 and 1 and t = 0.25, the
// first later key is index 1, so keys 0 and 1 are mixed half and half.
template <class V> V sample(const AnimationKeys<V>& keys, double t) {
    auto after = std::upper_bound(keys.times.begin(), keys.times.end(), t);
    if (after == keys.times.begin()) return keys.values.front();
    if (after == keys.times.end()) return keys.values.back();
    size_t b = size_t(after - keys.times.begin()), a = b - 1;
    double span = keys.times[b] - keys.times[a];
    if (span <= 0) return keys.values[b];
    return mixValues(keys.values[a], keys.values[b], float((t - keys.times[a]) / span));
}
} // namespace

Vec3 sampleKeys(const AnimationKeys<Vec3>& keys, double t) {
    return sample(keys, t);
}

Quat sampleKeys(const AnimationKeys<Quat>& keys, double t) {
    return sample(keys, t);
}

ObjectId animationTarget(const World& world, ObjectId owner, std::string_view path) {
    ObjectId at = owner;
    size_t i = 0;
    // "Body/ArmR" takes "Body" at 0 to 4, then "ArmR" from 5. An empty part, as in "A//B", finds
    // nothing, while a trailing slash is harmless.
    while (at && i < path.size()) {
        size_t slash = std::min(path.find('/', i), path.size());
        std::string_view part = path.substr(i, slash - i);
        if (part != ".") at = part.empty() ? ObjectId{} : world.childByName(at, part);
        i = slash + 1;
    }
    return at;
}

const AnimationClip* AnimationPlayer::find(std::string_view name) const {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// The world, log and clock are held by reference and must outlive this object, whose destructor
// still calls the world.
AnimationEngine::AnimationEngine(World& world, Log& log, const double& gameTime)
    : world_(world), log_(log), now_(gameTime) {
    world_.addObserver(this);
}

AnimationEngine::~AnimationEngine() {
    world_.removeObserver(this);
}

const AnimationClip* AnimationEngine::clipOf(const Playback& p) const {
    const GameObject* o = world_.valid(p.owner) ? world_.get(p.owner) : nullptr;
    const AnimationPlayer* player = o ? o->get<AnimationPlayer>() : nullptr;
    if (!player || p.clip >= player->clips.size()) return nullptr;
    const AnimationClip& clip = player->clips[p.clip];
    // pose() indexes the targets by track, so a clip whose track count has changed since it was
    // played is dropped.
    return clip.tracks.size() == p.targets.size() ? &clip : nullptr;
}

// False means only that the object has no such clip; an inactive object or a missing child is
// logged and still returns true.
bool AnimationEngine::play(ObjectId id, std::string_view name) {
    const GameObject* o = world_.valid(id) ? world_.get(id) : nullptr;
    const AnimationPlayer* player = o ? o->get<AnimationPlayer>() : nullptr;
    const AnimationClip* clip = player ? player->find(name) : nullptr;
    if (!clip) return false;
    // Keeps at most one playback per object. It comes before the checks below, so a failed start
    // also ends the previous clip.
    stop(id);
    if (!o->activeInHierarchy()) {
        log_.line("error: animation \"" + clip->name + "\" on " + world_.path(id) +
                  " not played: the object is inactive");
        return true;
    }
    Playback p{id, size_t(clip - player->clips.data()), now_, {}};
    for (auto& track : clip->tracks) {
        ObjectId target = animationTarget(world_, id, track.path);
        if (!target) {
            log_.line("error: animation \"" + clip->name + "\" on " + world_.path(id) +
                      " not played: no child \"" + track.path + "\"");
            return true;
        }
        p.targets.push_back(target);
    }
    // Worked out once here: a component added below a target later is not noticed until the clip
    // is played again.
    p.meshesOnly =
        std::all_of(p.targets.begin(), p.targets.end(), [this](ObjectId t) { return meshesOnly(t); });
    playbacks_.push_back(std::move(p));
    return true;
}

void AnimationEngine::stop(ObjectId id) {
    std::erase_if(playbacks_, [id](const Playback& p) { return p.owner == id; });
}

std::string_view AnimationEngine::playing(ObjectId id) const {
    for (auto& p : playbacks_)
        if (p.owner == id)
            if (const AnimationClip* clip = clipOf(p)) return clip->name;
    return {};
}

bool AnimationEngine::meshesOnly(ObjectId target) const {
    const GameObject& o = world_.at(target);
    for (const auto& c : o.components())
        if (c->type() != MeshRenderer::staticType()) return false;
    return std::all_of(o.children().begin(), o.children().end(),
                       [this](ObjectId c) { return meshesOnly(c); });
}

bool AnimationEngine::pose(const Playback& p, const AnimationClip& clip, double t, bool place) {
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        ObjectId target = p.targets[i];
        const AnimationTrack& track = clip.tracks[i];
        // Checked even when nothing is placed, so a clip stops at the same moment drawn or not.
        if (!world_.valid(target) || !world_.activeInHierarchy(target)) {
            log_.line("animation \"" + clip.name + "\" on " + world_.path(p.owner) + " stopped: \"" +
                      track.path + "\" is gone or inactive");
            return false;
        }
        if (!place) continue;
        if (!track.position.empty()) world_.setLocalPosition(target, sampleKeys(track.position, t));
        if (!track.rotation.empty()) world_.setLocalRotation(target, sampleKeys(track.rotation, t));
        if (!track.scale.empty()) world_.setLocalScale(target, sampleKeys(track.scale, t));
    }
    return true;
}

void AnimationEngine::update(double now) {
    // The predicate does the posing as it filters, so the list must not change while it runs.
    std::erase_if(playbacks_, [&](const Playback& p) {
        const AnimationClip* clip = clipOf(p);
        if (!clip || !world_.activeInHierarchy(p.owner)) return true;
        // From the start time, not by adding up frames: a loop's phase never drifts.
        double elapsed = std::max(0.0, now - p.start);
        // A looping clip of zero length is treated as a one-shot, which keeps fmod from dividing
        // by zero. With length 1 and 2.25 s elapsed, a loop is posed at 0.25.
        bool loops = clip->loop && clip->length > 0;
        bool ended = !loops && elapsed >= clip->length - kTimeEpsilon;
        double t = loops ? std::fmod(elapsed, clip->length) : ended ? clip->length : elapsed;
        // pose() runs before the ended test, so a one-shot is placed at its full length before it
        // is removed.
        return !pose(p, *clip, t, drawn_ || !loops || !p.meshesOnly) || ended;
    });
}

void AnimationEngine::objectActivated(ObjectId id) {
    const AnimationPlayer* player = world_.at(id).get<AnimationPlayer>();
    if (player && !player->autoplay.empty()) play(id, player->autoplay);
}

// The playback is dropped, not paused: on reactivation an autoplay clip begins again from its
// start.
void AnimationEngine::objectDeactivated(ObjectId id) {
    stop(id);
}

} // namespace sky
