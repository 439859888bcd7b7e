/*
 * Reads an object's "animation" data from parsed JSON into an AnimationPlayer. Control goes down
 * through clips, tracks, channels and keys, each level filling its part in place and returning
 * false at the first error, which stops the levels above it. Track paths can only be checked once
 * the scene's objects exist, so that check is put off through afterReferences. The clips must be
 * read before "autoplay", which is looked up among them.
 */
#include "engine/data/AnimationClips.h"

#include "engine/core/Animation.h"
#include "engine/data/ComponentKeys.h"

namespace sky {

namespace {

// A key [time, x, y, z] into `out`; times rise and stay within the clip.
bool readKey(ParseContext& ctx, const JsonNode& n, ObjectId o, double length, double& time, Vec3& out) {
    if (n.kind != JsonNode::Kind::Array || n.items.size() != 4) {
        ctx.fail(n, o, "an animation key is [time, x, y, z]");
        return false;
    }
    float t;
    if (!ctx.readFloat(n.items[0], o, t)) return false;
    // A negative `time` means that no key has come yet, so the first may be at 0. In a clip of 1
    // s, the times 0, 0.5, 1 pass, while 0, 0.5, 0.5 fail at the third key.
    if (t < 0 || t > length || (time >= 0 && t <= time)) {
        ctx.fail(n, o,
                 "animation key times rise from 0 to the clip's length (" + std::to_string(length) + " s)");
        return false;
    }
    time = t;
    return ctx.readFloat(n.items[1], o, out.x) && ctx.readFloat(n.items[2], o, out.y) &&
           ctx.readFloat(n.items[3], o, out.z);
}

// Each channel has keys of the same written form, and `convert` turns the three numbers into the
// channel's own type: unchanged for position and scale, a quaternion made from yaw, pitch and roll
// for rotation. An empty list is an error, so a channel that is named has at least one key.
template <class V, class Convert>
bool readChannel(ParseContext& ctx, const JsonNode& n, ObjectId o, double length, AnimationKeys<V>& keys,
                 Convert convert) {
    if (n.kind != JsonNode::Kind::Array || n.items.empty()) {
        ctx.fail(n, o, "expected a list of keys [[time, x, y, z], ...]");
        return false;
    }
    double time = -1;
    for (auto& k : n.items) {
        Vec3 v;
        if (!readKey(ctx, k, o, length, time, v)) return false;
        keys.add(time, convert(v));
    }
    return true;
}

bool readTrack(ParseContext& ctx, const JsonNode& n, ObjectId o, double length, AnimationTrack& track) {
    // This check lets the last branch below take whatever is neither position nor scale as
    // rotation. A key added to this list needs a branch of its own, or its values would be read as
    // angles.
    if (!ctx.onlyKeys(n, o, "the track \"" + track.path + "\"", {"position", "rotation", "scale"}))
        return false;
    auto same = [](Vec3 v) { return v; };
    for (auto& [key, value] : n.fields) {
        bool ok = key == "position" ? readChannel(ctx, value, o, length, track.position, same)
                  : key == "scale"  ? readChannel(ctx, value, o, length, track.scale, same)
                                   : readChannel(ctx, value, o, length, track.rotation, quatFromYawPitchRoll);
        if (!ok) return false;
    }
    return true;
}

bool readClip(ParseContext& ctx, const JsonNode& n, ObjectId o, AnimationClip& clip) {
    std::string what = "the clip \"" + clip.name + "\"";
    if (!ctx.onlyKeys(n, o, what, {"length", "loop", "tracks"})) return false;
    const JsonNode* length = n.find("length");
    const JsonNode* tracks = n.find("tracks");
    if (!length || !tracks) {
        ctx.fail(n, o, what + " needs \"length\" (seconds) and \"tracks\"");
        return false;
    }
    float seconds;
    if (!ctx.readFloat(*length, o, seconds)) return false;
    // Written as a negation so that a length that is not a number fails too.
    if (!(seconds > 0)) {
        ctx.fail(*length, o, what + " must last longer than 0 s");
        return false;
    }
    // Must be set before the tracks are read, because key times are checked against it.
    clip.length = seconds;
    if (const JsonNode* loop = n.find("loop"); loop && !ctx.readBool(*loop, o, clip.loop)) return false;
    if (tracks->kind != JsonNode::Kind::Object) {
        ctx.fail(*tracks, o, "\"tracks\" must be an object {\"Child/Path\": {\"rotation\": [...]}, ...}");
        return false;
    }
    for (const JsonField& field : tracks->fields) {
        // The check queued below runs later. It copies the path and the clip's name but refers to
        // `value` and the context, so both must still exist when it runs.
        const std::string& path = field.key;
        const JsonNode& value = field.value;
        AnimationTrack& track = clip.tracks.emplace_back();
        track.path = path;
        if (!readTrack(ctx, value, o, clip.length, track)) return false;
        // Children exist once the whole scene is read.
        ctx.afterReferences([&ctx, &value, o, path, name = clip.name] {
            if (!animationTarget(ctx.engine().world(), o, path))
                ctx.fail(value, o,
                         "the clip \"" + name + "\" has a track for \"" + path + "\", which names no child");
        });
    }
    return true;
}

void readClips(ParseContext& ctx, const JsonNode& n, ObjectId o, AnimationPlayer& player) {
    if (n.kind != JsonNode::Kind::Object) {
        ctx.fail(n, o, "\"clips\" must be an object {\"walk\": {\"length\": 1, \"tracks\": {...}}, ...}");
        return;
    }
    for (auto& [name, value] : n.fields) {
        // The clip is added first and filled in place; after an error the player holds it partly
        // read, and the clips behind it are not read.
        AnimationClip& clip = player.clips.emplace_back();
        clip.name = name;
        if (!readClip(ctx, value, o, clip)) return;
    }
}

void readAutoplay(ParseContext& ctx, const JsonNode& n, ObjectId o, AnimationPlayer& player) {
    // An empty text is accepted without a lookup; other names must match a clip already read.
    if (ctx.readText(n, o, player.autoplay) && !player.autoplay.empty() && !player.find(player.autoplay))
        ctx.fail(n, o, "\"autoplay\" names no clip \"" + player.autoplay + "\"");
}

} // namespace

void addAnimationParser(ComponentParsers& parsers) {
    // The clips go first so "autoplay" can be checked against them.
    parsers.add<AnimationPlayer>("animation")
        .hook("clips", readClips, true)
        .required("{\"walk\": {\"length\": 1, \"loop\": true, \"tracks\": {...}}}")
        .hook("autoplay", readAutoplay);
}

} // namespace sky
