#include "engine/core/World.h"

#include <algorithm>
#include <cassert>

#include "engine/core/StepPose.h"

namespace sky {

World::World() { slots_.emplace_back(); } // slot 0 stands for "none"

ObjectId World::create(std::string name, ObjectId parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.used = true;
    slot.object = GameObject{};
    slot.object.name = std::move(name);
    slot.object.serial = nextSerial_++;
    ObjectId id{index, slot.generation};
    if (parent && get(parent)) {
        slot.object.parent = parent;
        get(parent)->children.push_back(id);
    } else {
        roots_.push_back(id);
    }
    return id;
}

void World::commit(ObjectId root) {
    std::vector<ObjectId> awoken;
    // Mark the whole subtree live first, so creation calls can find any part of it.
    std::vector<ObjectId> stack{root};
    while (!stack.empty()) {
        ObjectId id = stack.back();
        stack.pop_back();
        GameObject* o = get(id);
        if (!o || o->live) continue;
        o->live = true;
        ++liveCount_;
        for (auto c : o->children) stack.push_back(c);
    }
    GameObject& r = at(root);
    bool parentActive = !r.parent || activeInHierarchy(r.parent);
    activateSubtree(root, parentActive, awoken);
    if (listener_ && !awoken.empty()) listener_->objectsAwoken(awoken);
}

GameObject* World::get(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.used && s.generation == id.generation ? &s.object : nullptr;
}

const GameObject* World::get(ObjectId id) const { return const_cast<World*>(this)->get(id); }

bool World::valid(ObjectId id) const {
    const GameObject* o = get(id);
    return o && o->live && !o->destroyPending;
}

bool World::activeSelf(ObjectId id) const {
    const GameObject* o = get(id);
    return o && o->activeSelf;
}

bool World::activeInHierarchy(ObjectId id) const {
    const GameObject* o = get(id);
    return o && o->activeInHierarchy;
}

void World::setActive(ObjectId id, bool active) {
    GameObject* o = get(id);
    if (!o || o->destroyPending || o->activeSelf == active) {
        if (o) o->activeSelf = active;
        return;
    }
    o->activeSelf = active;
    if (!o->live) return;
    bool parentActive = !o->parent || activeInHierarchy(o->parent);
    if (active) {
        std::vector<ObjectId> awoken;
        activateSubtree(id, parentActive, awoken);
        if (listener_ && !awoken.empty()) listener_->objectsAwoken(awoken);
    } else if (o->activeInHierarchy) {
        deactivateSubtree(id);
    }
}

void World::activateSubtree(ObjectId id, bool parentActive, std::vector<ObjectId>& awoken) {
    GameObject& o = at(id);
    bool now = parentActive && o.activeSelf && o.live && !o.destroyPending;
    if (now && !o.activeInHierarchy) {
        o.activeInHierarchy = true;
        o.activatedAt = ++activations_;
        indexAdd(id);
        if (!o.awoken) {
            o.awoken = true;
            awoken.push_back(id);
        }
    }
    if (!now) return;
    // Copy: creation calls run later, but keep the walk independent of the children vector anyway.
    for (size_t i = 0; i < o.children.size(); ++i) activateSubtree(at(id).children[i], true, awoken);
}

void World::deactivateSubtree(ObjectId id) {
    GameObject& o = at(id);
    if (!o.activeInHierarchy) return;
    o.activeInHierarchy = false;
    indexRemove(id);
    for (auto c : o.children) deactivateSubtree(c);
}

void World::indexAdd(ObjectId id) {
    GameObject& o = at(id);
    auto& list = byName_[o.name];
    list.push_back(id);
}

void World::indexRemove(ObjectId id) {
    GameObject& o = at(id);
    auto it = byName_.find(o.name);
    if (it == byName_.end()) return;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), id);
    if (pos != list.end()) list.erase(pos);
    if (list.empty()) byName_.erase(it);
}

ObjectId World::find(std::string_view name) const {
    auto it = byName_.find(name);
    if (it == byName_.end() || it->second.empty()) return {};
    return it->second.front();
}

void World::rename(ObjectId id, std::string name) {
    GameObject* o = get(id);
    if (!o) return;
    bool indexed = o->activeInHierarchy;
    if (indexed) indexRemove(id);
    o->name = std::move(name);
    if (indexed) indexAdd(id);
}

void World::destroy(ObjectId id) {
    GameObject* o = get(id);
    if (!o || o->destroyPending) return;
    markDestroyed(id);
    destroyQueue_.push_back(id);
}

void World::markDestroyed(ObjectId id) {
    GameObject& o = at(id);
    if (o.destroyPending) return;
    if (o.activeInHierarchy) indexRemove(id);
    o.activeInHierarchy = false;
    o.destroyPending = true;
    if (listener_ && o.live) listener_->objectDestroying(id);
    for (size_t i = 0; i < at(id).children.size(); ++i) markDestroyed(at(id).children[i]);
}

void World::flushDestroyed() {
    while (!destroyQueue_.empty()) {
        std::vector<ObjectId> queue;
        queue.swap(destroyQueue_);
        for (ObjectId id : queue) {
            if (!get(id)) continue;
            detach(id);
            freeSlot(id);
        }
    }
}

void World::freeSlot(ObjectId id) {
    GameObject& o = at(id);
    for (auto c : o.children)
        if (get(c)) freeSlot(c);
    if (o.live) --liveCount_;
    Slot& s = slots_[id.index];
    s.object = GameObject{};
    s.used = false;
    ++s.generation;
    freeSlots_.push_back(id.index);
}

void World::detach(ObjectId id) {
    GameObject& o = at(id);
    auto& list = o.parent && get(o.parent) ? at(o.parent).children : roots_;
    auto pos = std::find(list.begin(), list.end(), id);
    if (pos != list.end()) list.erase(pos);
    o.parent = {};
}

void World::markPersistent(ObjectId id) {
    GameObject* o = get(id);
    if (!o) return;
    // Only whole trees survive a scene load: a child leaves its parent and becomes a root.
    if (o->parent) setParent(id, {}, true);
    at(id).persistent = true;
}

void World::destroyScene() {
    for (ObjectId id : std::vector<ObjectId>(roots_))
        if (get(id) && !at(id).persistent) destroy(id);
    flushDestroyed();
}

void World::setParent(ObjectId id, ObjectId parent, bool keepWorld) {
    if (!get(id) || id == parent) return;
    for (ObjectId p = parent; p; p = at(p).parent)
        if (p == id) return; // would make a cycle
    Transform world = worldTransform(id);
    detach(id);
    GameObject& o = at(id);
    if (parent && get(parent)) {
        o.parent = parent;
        at(parent).children.push_back(id);
    } else {
        roots_.push_back(id);
    }
    if (keepWorld) {
        setWorldPosition(id, world.position);
        setWorldRotation(id, world.rotation);
    }
    if (!o.live) return;
    bool parentActive = !o.parent || activeInHierarchy(o.parent);
    if (o.activeInHierarchy && !parentActive) deactivateSubtree(id);
    else if (!o.activeInHierarchy && parentActive) {
        std::vector<ObjectId> awoken;
        activateSubtree(id, true, awoken);
        if (listener_ && !awoken.empty()) listener_->objectsAwoken(awoken);
    }
}

ObjectId World::childByName(ObjectId parent, std::string_view name) const {
    const auto& list = parent ? get(parent)->children : roots_;
    for (ObjectId c : list)
        if (get(c) && get(c)->name == name) return c;
    return {};
}

std::string World::path(ObjectId id) const {
    std::string out;
    for (ObjectId p = id; p && get(p); p = get(p)->parent) out = "/" + get(p)->name + out;
    return out.empty() ? "/" : out;
}

Transform World::compose(ObjectId id, bool forDrawing) const {
    // Compose from the root down; depth is small in scene data.
    ObjectId chain[64];
    int n = 0;
    for (ObjectId p = id; p && n < 64; p = get(p)->parent) chain[n++] = p;
    Transform t;
    for (int i = n - 1; i >= 0; --i) {
        const GameObject& o = *get(chain[i]);
        Vec3 lp = o.localPosition;
        Quat lr = o.localRotation;
        if (forDrawing)
            if (const StepPose* s = o.get<StepPose>(); s && s->primed) {
                lp = glm::mix(s->previousPosition, s->currentPosition, drawBlend_);
                lr = glm::slerp(s->previousRotation, s->currentRotation, drawBlend_);
            }
        t.position = t.position + t.rotation * (t.scale * lp);
        t.rotation = t.rotation * lr;
        t.scale = t.scale * o.localScale;
    }
    return t;
}

Transform World::worldTransform(ObjectId id) const { return compose(id, false); }
Transform World::drawTransform(ObjectId id) const { return compose(id, true); }

Mat4 World::drawMatrix(ObjectId id) const { return toMatrix(drawTransform(id)); }

void World::setWorldPosition(ObjectId id, Vec3 p) {
    GameObject& o = at(id);
    if (!o.parent) {
        o.localPosition = p;
        return;
    }
    Transform parent = worldTransform(o.parent);
    Vec3 local = glm::inverse(parent.rotation) * (p - parent.position);
    o.localPosition = Vec3(parent.scale.x != 0 ? local.x / parent.scale.x : 0,
                           parent.scale.y != 0 ? local.y / parent.scale.y : 0,
                           parent.scale.z != 0 ? local.z / parent.scale.z : 0);
}

void World::setWorldRotation(ObjectId id, Quat q) {
    GameObject& o = at(id);
    o.localRotation = o.parent ? glm::inverse(worldRotation(o.parent)) * q : q;
}

Mat4 World::worldMatrix(ObjectId id) const { return toMatrix(worldTransform(id)); }

Mat4 toMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.rotation);
    m[0] *= t.scale.x;
    m[1] *= t.scale.y;
    m[2] *= t.scale.z;
    m[3] = Vec4(t.position, 1.0f);
    return m;
}

void World::forEach(const std::function<void(ObjectId, GameObject&)>& f) {
    for (ObjectId r : std::vector<ObjectId>(roots_)) walk(r, f);
}

void World::walk(ObjectId id, const std::function<void(ObjectId, GameObject&)>& f) {
    GameObject* o = get(id);
    if (!o || !o->live || o->destroyPending) return;
    f(id, *o);
    for (size_t i = 0; i < at(id).children.size(); ++i) walk(at(id).children[i], f);
}

} // namespace sky
