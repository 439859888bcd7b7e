#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"

namespace sky {

namespace {
constexpr double kTimeEpsilon = 1e-9;

Vec3 mix(Vec3 a, Vec3 b, float f) {
    return a + (b - a) * f;
}

Vec3 merge(Vec3 base, Vec3 values, uint8_t axes) {
    if (axes & AxisX) base.x = values.x;
    if (axes & AxisY) base.y = values.y;
    if (axes & AxisZ) base.z = values.z;
    return base;
}
} // namespace

float TweenEngine::ease(Ease e, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (e == Ease::Linear) return t;
    // A damped oscillation that passes the target about a fifth of the way in, swings back twice and
    // is pinned to exactly 1 at the end by the (1 - t) factor.
    constexpr float pi = 3.14159265f;
    return 1.0f - std::exp(-5.0f * t) * std::cos(2.5f * pi * t) * (1.0f - t);
}

Vec3 TweenEngine::read(const Tween& t) const {
    const GameObject& o = world_.at(t.desc.target);
    return t.desc.local ? o.localPosition() : world_.worldPosition(t.desc.target);
}

void TweenEngine::write(const Tween& t, Vec3 v) {
    // Only the named axes change; the others are read fresh so other motion on them is kept.
    const GameObject& o = world_.at(t.desc.target);
    if (t.desc.local || !o.parent()) {
        world_.setLocalPosition(t.desc.target, merge(o.localPosition(), v, t.desc.axes));
        return;
    }
    // One walk up the parents serves both the read and the write back.
    Transform p = world_.worldTransform(o.parent());
    Vec3 now = localToWorld(p, o.localPosition());
    world_.setLocalPosition(t.desc.target, worldToLocal(p, merge(now, v, t.desc.axes)));
}

void TweenEngine::land(const Tween& t) {
    write(t, t.to);
    const GameObject& o = world_.at(t.desc.target);
    if (t.desc.local || !o.parent()) return;
    // Under a turned or scaled parent the way back from world to local rounds, and the object would
    // read an ulp or so off its target; the world keeps the exact target while nothing moves it.
    world_.pinWorldPosition(t.desc.target, merge(world_.worldPosition(t.desc.target), t.to, t.desc.axes));
}

bool TweenEngine::owns(const Tween& t) const {
    auto it = running_.find(t.desc.target);
    return it != running_.end() && it->second == t.id;
}

uint32_t TweenEngine::move(const MoveTweenDesc& desc, double now) {
    Tween t;
    t.id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    t.desc = desc;
    t.desc.duration = std::max(0.0, desc.duration);
    t.desc.delay = std::max(0.0, desc.delay);
    t.start = now + t.desc.delay;
    if (!world_.get(desc.target)) return t.id;
    if (desc.direction == TweenDirection::From) {
        t.to = read(t);
        t.from = merge(t.to, desc.values, desc.axes);
        write(t, t.from);
    }
    tweens_.push_back(t);
    return t.id;
}

void TweenEngine::begin(Tween& t) {
    // The tween it replaces notices on its next advance that the object is no longer its own.
    running_[t.desc.target] = t.id;
    t.begun = true;
    if (t.desc.direction == TweenDirection::To) {
        t.from = read(t);
        t.to = merge(t.from, t.desc.values, t.desc.axes);
    }
}

bool TweenEngine::advance(Tween& t, double now) {
    double elapsed = now - t.start;
    if (t.desc.duration <= 0 || elapsed >= t.desc.duration - kTimeEpsilon) {
        land(t);
        return true;
    }
    float f = ease(t.desc.ease, float(elapsed / t.desc.duration));
    write(t, mix(t.from, t.to, f));
    return false;
}

void TweenEngine::update(double now) {
    auto finish = [&](Tween& t) {
        t.done = true;
        if (owns(t)) running_.erase(t.desc.target);
    };
    // Pass 1: tweens already moving, so that one ending now lands before a new one takes over.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& t = tweens_[i];
        if (t.done || !t.begun) continue;
        if (!world_.valid(t.desc.target) || !owns(t))
            finish(t);
        else if (advance(t, now))
            finish(t);
    }
    // Pass 2: tweens whose delay is over begin, stopping whatever still moves their object.
    for (size_t i = 0; i < count; ++i) {
        Tween& t = tweens_[i];
        if (t.done || t.begun || now < t.start - kTimeEpsilon) continue;
        if (!world_.valid(t.desc.target)) {
            finish(t);
            continue;
        }
        begin(t);
        if (advance(t, now)) finish(t);
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

void TweenEngine::cancel(ObjectId target) {
    for (auto& t : tweens_)
        if (t.desc.target == target) t.done = true;
    running_.erase(target);
    std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

bool TweenEngine::moving(ObjectId target) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) {
        return !t.done && t.desc.target == target && (!t.begun || owns(t));
    });
}

} // namespace sky
