/*
 * Keeps game objects in numbered slots, together with the tree they form, their active state, a
 * list of active objects for each name, and their placements. A new object sits outside play until
 * commit marks its subtree live and activates it; later switches, reparenting and destruction go
 * through the same subtree walks, which keep the name lists and observers in step. Destruction
 * takes two steps: destroy marks the subtree at once, and flushDestroyed later unlinks it and
 * frees the slots. Local placement is what is stored; the world placement is worked out on reading
 * and cached, so code that writes local values or changes a parent must call forget.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/StepPose.h"

namespace sky {

World::World() {
    slots_.emplace_back();
} // slot 0 stands for "none"

// Takes the slot freed last before making a new one. The generation is only read here, since
// freeSlot has already raised it: if handle {5, 1} is freed, the next object in that slot gets {5,
// 2} and get({5, 1}) finds nothing. A parent handle that names no object gives a root.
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
    slot.object.name_ = std::move(name);
    slot.object.serial_ = nextSerial_++;
    ObjectId id{index, slot.generation};
    if (parent && get(parent)) {
        slot.object.parent_ = parent;
        get(parent)->children_.push_back(id);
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
        // An object that is already live ends the descent here, so it is not counted twice. A
        // child created later under a live parent therefore needs a commit of its own; committing
        // the parent again does not reach it.
        if (!o || o->live_) continue;
        o->live_ = true;
        ++liveCount_;
        for (auto c : o->children_)
            stack.push_back(c);
    }
    GameObject& r = at(root);
    // A root counts as having an active parent. Under an inactive parent the subtree becomes live
    // but stays inactive until that parent is switched on.
    bool parentActive = !r.parent_ || activeInHierarchy(r.parent_);
    activateSubtree(root, parentActive, awoken);
    // The awoken objects are gathered during the walk and reported after it, so creation calls run
    // when the whole subtree is active and indexed, and cannot disturb the walk.
    if (listener_ && !awoken.empty()) listener_->objectsAwoken(awoken);
}

Component& World::attach(ObjectId id, std::unique_ptr<Component> component) {
    SKY_ASSERT(component && !component->asBehaviour(), "World::attach: scripts are added through the engine");
    return *at(id).components_.emplace_back(std::move(component));
}

GameObject& World::at(ObjectId id) {
    GameObject* o = get(id);
    SKY_ASSERT(o, "World::at: the handle names no object (destroyed, never made, or out of range)");
    return *o;
}

const GameObject& World::at(ObjectId id) const {
    return const_cast<World*>(this)->at(id);
}

void World::setActive(ObjectId id, bool active) {
    GameObject* o = get(id);
    // Without a change there is nothing to walk, and an object being destroyed only records the
    // flag, so it cannot come back to the active set.
    if (!o || o->destroyPending_ || o->activeSelf_ == active) {
        if (o) o->activeSelf_ = active;
        return;
    }
    o->activeSelf_ = active;
    // Before commit only the flag is stored; commit reads it when it activates the subtree.
    if (!o->live_) return;
    // Under an inactive parent activateSubtree returns at its first object, and the flag just set
    // takes effect when the parent is activated.
    bool parentActive = !o->parent_ || activeInHierarchy(o->parent_);
    if (active) {
        std::vector<ObjectId> awoken;
        activateSubtree(id, parentActive, awoken);
        if (listener_ && !awoken.empty()) listener_->objectsAwoken(awoken);
    } else if (o->activeInHierarchy_) {
        deactivateSubtree(id);
    }
}

// Visits children even where the object itself was already active, but an object that is switched
// off, not live or being destroyed cuts off everything below it. An object is appended to the list
// before its children, and awoken_ lets it in only once in its life, however often it is switched
// off and on.
void World::activateSubtree(ObjectId id, bool parentActive, std::vector<ObjectId>& awoken) {
    GameObject& o = at(id);
    bool now = parentActive && o.activeSelf_ && o.live_ && !o.destroyPending_;
    if (now && !o.activeInHierarchy_) {
        o.activeInHierarchy_ = true;
        o.activatedAt_ = ++activations_;
        indexAdd(id);
        for (auto* ob : observers_)
            ob->objectActivated(id);
        if (!o.awoken_) {
            o.awoken_ = true;
            awoken.push_back(id);
        }
    }
    if (!now) return;
    for (size_t i = 0; i < o.children_.size(); ++i)
        activateSubtree(o.children_[i], true, awoken);
}

void World::deactivateSubtree(ObjectId id) {
    GameObject& o = at(id);
    // Nothing below an inactive object is active, so the walk can end here.
    if (!o.activeInHierarchy_) return;
    o.activeInHierarchy_ = false;
    indexRemove(id);
    for (auto* ob : observers_)
        ob->objectDeactivated(id);
    for (auto c : o.children_)
        deactivateSubtree(c);
}

// Each name keeps its active objects in a list linked through the objects, in activation order, so
// adding and removing are O(1) however many objects share the name.
void World::indexAdd(ObjectId id) {
    GameObject& o = at(id);
    NameList& list = byName_[o.name_];
    // The new object goes last. After A and then B are added under one name, the list has first A
    // and last B, A's next is B and B's previous is A.
    o.namePrev_ = list.last;
    o.nameNext_ = {};
    if (list.last)
        at(list.last).nameNext_ = id;
    else
        list.first = id;
    list.last = id;
    ++list.count;
}

// Looks the list up by the object's current name, so it must run before the name changes.
void World::indexRemove(ObjectId id) {
    GameObject& o = at(id);
    auto it = byName_.find(o.name_);
    if (it == byName_.end()) return;
    NameList& list = it->second;
    if (o.namePrev_)
        at(o.namePrev_).nameNext_ = o.nameNext_;
    else
        list.first = o.nameNext_;
    if (o.nameNext_)
        at(o.nameNext_).namePrev_ = o.namePrev_;
    else
        list.last = o.namePrev_;
    o.namePrev_ = o.nameNext_ = {};
    --list.count;
    // An emptied list is dropped, so find can return the first entry of a list it finds without
    // checking for an empty one.
    if (!list.first) byName_.erase(it);
}

ObjectId World::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? ObjectId{} : it->second.first;
}

size_t World::countNamed(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? 0 : it->second.count;
}

// An inactive object is in no list, so it has no successor. A caller that may deactivate, rename
// or destroy objects as it goes must fetch the next one first.
ObjectId World::nextNamed(ObjectId id) const {
    const GameObject* o = get(id);
    return o && o->activeInHierarchy_ ? o->nameNext_ : ObjectId{};
}

void World::rename(ObjectId id, std::string name) {
    GameObject* o = get(id);
    if (!o) return;
    bool indexed = o->activeInHierarchy_;
    // Removed under the old name and added under the new one. The object goes to the end of the
    // new name's list, behind those already there.
    if (indexed) indexRemove(id);
    o->name_ = std::move(name);
    if (indexed) indexAdd(id);
}

void World::setTag(ObjectId id, std::string tag) {
    if (GameObject* o = get(id)) o->tag = std::move(tag);
}

void World::destroy(ObjectId id) {
    GameObject* o = get(id);
    if (!o || o->destroyPending_) return;
    markDestroyed(id);
    // Only the top of the subtree is queued, since freeSlot goes down into the children by itself.
    destroyQueue_.push_back(id);
}

void World::markDestroyed(ObjectId id) {
    GameObject& o = at(id);
    // A child destroyed earlier has had its calls and is already marked, so it gets no second
    // round when its parent goes.
    if (o.destroyPending_) return;
    bool wasActive = o.activeInHierarchy_;
    if (wasActive) indexRemove(id);
    o.activeInHierarchy_ = false;
    // Set before the observers and the listener are called, so a destroy of the same object from
    // inside a callback returns at once.
    o.destroyPending_ = true;
    if (wasActive)
        for (auto* ob : observers_)
            ob->objectDeactivated(id);
    // The destroy call may make objects; the slot stays where it is, and the children are read afresh.
    if (listener_ && o.live_) listener_->objectDestroying(id);
    for (size_t i = 0; i < o.children_.size(); ++i)
        markDestroyed(o.children_[i]);
}

void World::flushDestroyed() {
    while (!destroyQueue_.empty()) {
        std::vector<ObjectId> queue;
        // The batch is taken out by a swap, so whatever is queued while it is being freed waits
        // for the next turn of the outer loop.
        queue.swap(destroyQueue_);
        // Unlink from each parent list in one pass, however many of its children go.
        std::vector<ObjectId> parents;
        bool fromRoots = false;
        for (ObjectId id : queue) {
            const GameObject* o = get(id);
            if (!o) continue;
            if (o->parent_ && get(o->parent_))
                parents.push_back(o->parent_);
            else
                fromRoots = true;
        }
        auto gone = [this](ObjectId c) {
            const GameObject* o = get(c);
            return !o || o->destroyPending_;
        };
        // Comparing the index alone is enough to bring equal handles together: each parent here
        // passed get, so two with one index also share a generation. If 500 children of one parent
        // go, that parent is noted 500 times, cut down to one, and its list is scanned once.
        std::sort(parents.begin(), parents.end(), [](ObjectId a, ObjectId b) { return a.index < b.index; });
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        // A parent that is being destroyed keeps its list, which freeSlot still needs to reach the
        // children.
        for (ObjectId p : parents)
            if (GameObject* o = get(p); o && !o->destroyPending_) std::erase_if(o->children_, gone);
        if (fromRoots) std::erase_if(roots_, gone);
        // The check is made again for each handle, because freeing a queued ancestor may already
        // have freed this one.
        for (ObjectId id : queue)
            if (get(id)) freeSlot(id);
    }
}

void World::freeSlot(ObjectId id) {
    GameObject& o = at(id);
    for (auto c : o.children_)
        if (get(c)) freeSlot(c);
    if (o.live_) --liveCount_;
    // The pin is kept in a map beside the object, so resetting the object would leave its entry
    // behind.
    if (o.pinned_) unpin(id, o);
    Slot& s = slots_[id.index];
    s.object = GameObject{};
    s.used = false;
    // From here on the handles given out for this object no longer match, and get returns null for
    // them.
    ++s.generation;
    freeSlots_.push_back(id.index);
}

// Leaves the object in neither a child list nor the root list, so the caller must put it into one
// straight away, as setParent does.
void World::detach(ObjectId id) {
    GameObject& o = at(id);
    auto& list = o.parent_ && get(o.parent_) ? at(o.parent_).children_ : roots_;
    auto pos = std::find(list.begin(), list.end(), id);
    if (pos != list.end()) list.erase(pos);
    o.parent_ = {};
    forget(id);
}

void World::markPersistent(ObjectId id) {
    GameObject* o = get(id);
    if (!o) return;
    // Only whole trees survive a scene load: a child leaves its parent and becomes a root.
    if (o->parent_) setParent(id, {}, true);
    at(id).persistent_ = true;
}

void World::destroyScene() {
    // Walks a copy, because destroy calls the listener, which may create objects and so change the
    // root list.
    for (ObjectId id : std::vector<ObjectId>(roots_))
        if (get(id) && !at(id).persistent_) destroy(id);
    flushDestroyed();
}

void World::setParent(ObjectId id, ObjectId parent, bool keepWorld) {
    if (!get(id) || id == parent) return;
    // Climbs from the new parent to its root. With A above B above C, putting A under C passes C
    // and B, meets A and leaves the tree as it was.
    for (ObjectId p = parent; p && get(p); p = at(p).parent_)
        if (p == id) return; // would make a cycle
    // Read while the old parent and any pin still count; detach and unpin below would lose the
    // place to be kept.
    Transform world = worldTransform(id);
    detach(id);
    GameObject& o = at(id);
    if (o.pinned_) unpin(id, o);
    if (parent && get(parent)) {
        o.parent_ = parent;
        at(parent).children_.push_back(id);
    } else {
        roots_.push_back(id);
    }
    forget(id);
    // Position and rotation are restored, while the local scale stays: an object of scale 1 taken
    // from a parent of scale 2 to the roots goes from world scale 2 to 1.
    if (keepWorld) {
        setWorldPosition(id, world.position);
        setWorldRotation(id, world.rotation);
    } else {
        // The setters in the other branch note the move themselves; here the local values stay,
        // yet the new parent may still have moved the object.
        noteMoved(id, o, Move::Continuous);
    }
    // An object not yet committed gets its active state from commit.
    if (!o.live_) return;
    bool parentActive = !o.parent_ || activeInHierarchy(o.parent_);
    if (o.activeInHierarchy_ && !parentActive)
        deactivateSubtree(id);
    else if (!o.activeInHierarchy_ && parentActive) {
        std::vector<ObjectId> awoken;
        activateSubtree(id, true, awoken);
        if (listener_ && !awoken.empty()) listener_->objectsAwoken(awoken);
    }
}

// An empty parent handle searches the roots, while a handle whose object is gone finds nothing
// rather than falling back to them. Inactive objects are matched too, and the first in list order
// wins.
ObjectId World::childByName(ObjectId parent, std::string_view name) const {
    const GameObject* p = parent ? get(parent) : nullptr;
    if (parent && !p) return {};
    for (ObjectId c : p ? p->children_ : roots_)
        if (get(c) && get(c)->name_ == name) return c;
    return {};
}

std::string World::path(ObjectId id) const {
    std::string out;
    // Built from the object upwards by putting each name in front: "/Wheel", then "/Car/Wheel". A
    // handle that names no object gives "/".
    for (ObjectId p = id; p && get(p); p = get(p)->parent_)
        out = "/" + get(p)->name_ + out;
    return out.empty() ? "/" : out;
}

ObjectId World::atPath(ObjectId from, std::string_view path) const {
    ObjectId at;
    size_t i = 0;
    if (path.starts_with("/")) {
        i = 1;
    } else if (path.starts_with(".")) {
        at = from;
    } else {
        return {};
    }
    // An empty `at` stands for the level above the roots. From a root, "../Other" therefore climbs
    // to that level and then looks for Other among the roots, while a second ".." fails. A slash
    // at the end adds an empty last part, which changes nothing, and "/" alone gives the empty
    // handle.
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        std::string_view part =
            path.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
        if (part == "..") {
            const GameObject* o = get(at);
            if (!o) return {}; // above the scene's roots, or from an object that is gone
            at = o->parent();
        } else if (part == "." || (part.empty() && slash == std::string_view::npos)) {
            // stays
        } else {
            at = childByName(at, part);
            if (!at) return {};
        }
        if (slash == std::string_view::npos) break;
        i = slash + 1;
    }
    return at;
}

void World::forget(ObjectId id) {
    // Nothing below an object whose placement is unknown is known either.
    const GameObject* top = get(id);
    // Several writes in a row without a read between them cost one walk, as the later ones stop
    // here.
    if (!top || !top->worldKnown_) return;
    std::vector<ObjectId>& stack = forgetStack_;
    stack.assign(1, id);
    while (!stack.empty()) {
        GameObject* o = get(stack.back());
        stack.pop_back();
        if (!o || !o->worldKnown_) continue;
        o->worldKnown_ = false;
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
}

// Fills the cache from the top down, which keeps the rule forget relies on: where an object's
// placement is known, those of its ancestors are too.
Transform World::placed(ObjectId id) const {
    const GameObject* self = get(id);
    if (!self) return Transform{};
    if (!self->worldKnown_) {
        // Climb to the nearest known ancestor (or above the root), then compose down, keeping each.
        std::vector<const GameObject*>& chain = placeChain_;
        chain.clear();
        Transform t;
        // With A known above unknown B and C, a read of C collects C and B, stops at A, then works
        // out B from A and C from B. Where no ancestor is known, it starts from the default
        // placement.
        for (const GameObject* o = self; o;) {
            if (o->worldKnown_) {
                t = o->world_;
                break;
            }
            chain.push_back(o);
            o = o->parent_ ? get(o->parent_) : nullptr;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const GameObject& o = **it;
            // The position must come first, as it needs the parent's rotation and scale, which the
            // next two lines replace. With an unturned parent at x = 10 and scale 2, a local x of
            // 3 lands at 10 + 2 * 3 = 16.
            t.position = t.position + t.rotation * (t.scale * o.localPosition_);
            t.rotation = t.rotation * o.localRotation_;
            t.scale = t.scale * o.localScale_;
            o.world_ = t;
            o.worldKnown_ = true;
        }
    }
    if (!self->pinned_) return self->world_;
    // The place that was aimed at, while neither the object's local position nor its parent moved.
    const GameObject* parent = self->parent_ ? get(self->parent_) : nullptr;
    // The parent's cached placement can be read directly, since it is known whenever the child's
    // is.
    Transform above = parent ? parent->world_ : Transform{};
    const Pin& pin = pins_.at(id);
    // Compared exactly: any difference makes the pin count for nothing, though its entry stays
    // until unpin.
    if (pin.local != self->localPosition_ || pin.parent.position != above.position ||
        pin.parent.rotation != above.rotation || pin.parent.scale != above.scale)
        return self->world_;
    Transform t = self->world_;
    // Only the returned copy has the pinned position. The cache keeps the composed one, and
    // children are composed from that.
    t.position = pin.world;
    return t;
}

Transform World::compose(ObjectId id, bool forDrawing) const {
    // Only plain reads use the cache. A drawn placement depends on the blend and on the StepPose
    // of each ancestor, so it is composed anew on each call.
    if (!forDrawing) return placed(id);
    // Compose from the root down. Scene data nests a few levels; a deeper chain made at run time
    // spills into the heap.
    ObjectId fixed[32];
    std::vector<ObjectId> spill;
    int n = 0;
    for (ObjectId p = id; p && get(p); p = get(p)->parent_) {
        if (n < 32)
            fixed[n] = p;
        else
            spill.push_back(p);
        ++n;
    }
    Transform t;
    // Entry 0 is the object itself and n - 1 its root. In a chain of 35, entries 0 to 31 are in
    // the array and 32 to 34 in spill at 0 to 2.
    for (int i = n - 1; i >= 0; --i) {
        const GameObject& o = *get(i < 32 ? fixed[i] : spill[size_t(i - 32)]);
        if (i == 0 && o.pinned_ && !forDrawing) {
            const Pin& pin = pins_.at(id);
            bool same = pin.local == o.localPosition_ && pin.parent.position == t.position &&
                        pin.parent.rotation == t.rotation && pin.parent.scale == t.scale;
            if (same) {
                t.rotation = t.rotation * o.localRotation_;
                t.scale = t.scale * o.localScale_;
                t.position = pin.world;
                return t;
            }
        }
        Vec3 lp = o.localPosition_;
        Quat lr = o.localRotation_;
        if (forDrawing)
            if (const StepPose* s = o.get<StepPose>(); s && s->primed) {
                // Blend 0 gives the previous step and 1 the current one: between x = 0 and x = 4,
                // a blend of 0.25 draws at x = 1. Scale is not blended.
                lp = glm::mix(s->previousPosition, s->currentPosition, drawBlend_);
                lr = glm::slerp(s->previousRotation, s->currentRotation, drawBlend_);
            }
        t.position = t.position + t.rotation * (t.scale * lp);
        t.rotation = t.rotation * lr;
        t.scale = t.scale * o.localScale_;
    }
    return t;
}

Transform World::worldTransform(ObjectId id) const {
    return compose(id, false);
}
Transform World::drawTransform(ObjectId id) const {
    return compose(id, true);
}

Mat4 World::drawMatrix(ObjectId id) const {
    return toMatrix(drawTransform(id));
}

void World::noteMoved(ObjectId id, GameObject& o, Move how) {
    // Snapping comes before the tracking check, because drawing needs it even when nobody asks for
    // moves.
    if (how == Move::Jump)
        if (StepPose* s = o.get<StepPose>()) s->snap();
    if (!trackMoves_) return;
    // The per-object mark keeps an object from being listed twice, and the larger value wins:
    // motion, a jump and motion again are reported as a jump.
    if (o.moved_ == 0) moved_.push_back(id);
    o.moved_ = std::max(o.moved_, uint8_t(how));
}

std::vector<World::Moved> World::takeMoved() {
    // The first call switches recording on and returns an empty list, so the list does not grow
    // while nobody empties it.
    trackMoves_ = true;
    std::vector<Moved> out;
    out.reserve(moved_.size()); // asked every physics step: one allocation, not one for each doubling
    for (ObjectId id : moved_)
        if (GameObject* o = get(id); o && o->moved_) {
            out.push_back({id, Move(o->moved_)});
            o->moved_ = 0;
        }
    moved_.clear();
    return out;
}

void World::placeSimulated(ObjectId id, Vec3 worldPosition, Quat worldRotation) {
    GameObject& o = at(id);
    if (o.pinned_) unpin(id, o);
    forget(id);
    // A root's local placement is its world placement, so no conversion is needed. The scale is
    // left alone in both cases.
    if (!o.parent_) {
        o.localPosition_ = worldPosition;
        o.localRotation_ = worldRotation;
        return;
    }
    Transform parent = worldTransform(o.parent_);
    o.localPosition_ = worldToLocal(parent, worldPosition);
    o.localRotation_ = glm::inverse(parent.rotation) * worldRotation;
}

void World::setLocalPosition(ObjectId id, Vec3 p, Move how) {
    GameObject& o = at(id);
    o.localPosition_ = p;
    forget(id);
    if (o.pinned_) unpin(id, o);
    noteMoved(id, o, how);
}

void World::pinWorldPosition(ObjectId id, Vec3 world) {
    GameObject& o = at(id);
    // A root's world position is its local position, so nothing is rounded and no pin is needed.
    if (!o.parent_) return setLocalPosition(id, world);
    // The local position is stored as it stands and not moved, so it has to be written before
    // pinning; setLocalPosition would remove the pin again.
    pins_[id] = {world, o.localPosition_, worldTransform(o.parent_)};
    o.pinned_ = true;
}

void World::unpin(ObjectId id, GameObject& o) {
    pins_.erase(id);
    o.pinned_ = false;
}

// A pin survives this, since turning an object does not move its own origin; the same holds for
// its scale.
void World::setLocalRotation(ObjectId id, Quat q, Move how) {
    GameObject& o = at(id);
    o.localRotation_ = q;
    forget(id);
    noteMoved(id, o, how);
}

void World::setLocalScale(ObjectId id, Vec3 s, Move how) {
    GameObject& o = at(id);
    o.localScale_ = s;
    forget(id);
    noteMoved(id, o, how);
}

void World::setWorldPosition(ObjectId id, Vec3 p, Move how) {
    GameObject& o = at(id);
    if (!o.parent_) return setLocalPosition(id, p, how);
    setLocalPosition(id, worldToLocal(worldTransform(o.parent_), p), how);
}

void World::setWorldRotation(ObjectId id, Quat q, Move how) {
    GameObject& o = at(id);
    // The parent's rotation is undone on the left, because placed multiplies parent * local, and
    // that product must give q.
    setLocalRotation(id, o.parent_ ? glm::inverse(worldRotation(o.parent_)) * q : q, how);
}

void World::setWorldPlacement(ObjectId id, Vec3 p, Quat q, Move how) {
    GameObject& o = at(id);
    if (o.parent_) {
        // The parent is read once for both parts. From here on p and q are in its space, so they
        // can be compared with the stored local values.
        Transform parent = worldTransform(o.parent_);
        p = worldToLocal(parent, p);
        q = glm::inverse(parent.rotation) * q;
    }
    // A jump still snaps what is drawn, and a pinned place is let go, even where nothing changes.
    if (how == Move::Continuous && !o.pinned_ && p == o.localPosition_ && q == o.localRotation_) return;
    o.localPosition_ = p;
    o.localRotation_ = q;
    forget(id);
    if (o.pinned_) unpin(id, o);
    noteMoved(id, o, how);
}

Vec3 worldToLocal(const Transform& parent, Vec3 world) {
    // Undoes localToWorld in reverse order: position, rotation, then scale. With an unturned
    // parent at x = 10 and scale 2, world x = 16 gives (16 - 10) / 2 = 3.
    Vec3 local = glm::inverse(parent.rotation) * (world - parent.position);
    return Vec3(parent.scale.x != 0 ? local.x / parent.scale.x : 0,
                parent.scale.y != 0 ? local.y / parent.scale.y : 0,
                parent.scale.z != 0 ? local.z / parent.scale.z : 0);
}

Vec3 localToWorld(const Transform& parent, Vec3 local) {
    return parent.position + parent.rotation * (parent.scale * local);
}

Mat4 World::worldMatrix(ObjectId id) const {
    return toMatrix(worldTransform(id));
}

Mat4 toMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.rotation);
    // Scaling the rotation's columns applies the scale before the rotation, in the object's own
    // axes, which matches localToWorld.
    m[0] *= t.scale.x;
    m[1] *= t.scale.y;
    m[2] *= t.scale.z;
    m[3] = Vec4(t.position, 1.0f);
    return m;
}

void World::forEach(const std::function<void(ObjectId, GameObject&)>& f) {
    // A copy, so that f may create, reparent or remove roots during the walk.
    for (ObjectId r : std::vector<ObjectId>(roots_))
        walk(r, f);
}

void World::walk(ObjectId id, const std::function<void(ObjectId, GameObject&)>& f) {
    GameObject* o = get(id);
    // Inactive objects are visited; only those not live or being destroyed are left out, with all
    // below them.
    if (!o || !o->live_ || o->destroyPending_) return;
    f(id, *o);
    // The size is read anew at each step, as f may add children. If f destroys this object, its
    // children are marked as well and the check above skips them.
    for (size_t i = 0; i < o->children_.size(); ++i)
        walk(o->children_[i], f);
}

} // namespace sky
