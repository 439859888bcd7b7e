#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace sky {

Mat4 toMatrix(const Transform& t);
// A point between world space and the space of a parent placed at `parent` (scale 0 on an axis maps to 0).
Vec3 worldToLocal(const Transform& parent, Vec3 world);
Vec3 localToWorld(const Transform& parent, Vec3 local);

// Told about objects whose first activation happened and about objects being destroyed.
class WorldListener {
  public:
    virtual ~WorldListener() = default;
    // Objects that just became active in the hierarchy for the first time, parents before children.
    virtual void objectsAwoken(const std::vector<ObjectId>& ids) = 0;
    virtual void objectDestroying(ObjectId id) = 0;
};

// Hears each object that enters or leaves the active hierarchy, a destroyed one included (physics makes
// and removes bodies by it). Called in the middle of the world's own walks: an observer only takes note,
// and never changes the tree or calls a script.
class ActivationObserver {
  public:
    virtual ~ActivationObserver() = default;
    virtual void objectActivated(ObjectId id) = 0;
    virtual void objectDeactivated(ObjectId id) = 0;
};

// The object store: slots with generations, the hierarchy, active flags, the name index and transforms.
// Finding by name is a hash lookup among the active objects only. Slots never move once made, so a
// reference to an object stays good while callbacks create more objects; it ends only when the object
// is removed at the end of a phase.
class World {
  public:
    // How a placement was written: as motion (a tween, a script turning or moving a thing along), or as
    // a jump (a teleport), after which nothing may be drawn sliding from the old place.
    enum class Move : uint8_t { None = 0, Continuous = 1, Jump = 2 };
    struct Moved {
        ObjectId id;
        Move how;
    };

    World();
    void setListener(WorldListener* listener) { listener_ = listener; }
    void addObserver(ActivationObserver* observer) { observers_.push_back(observer); }
    void removeObserver(ActivationObserver* observer) { std::erase(observers_, observer); }

    // A new object, not yet live: it takes part in nothing until commit(). Scene loading builds a whole
    // tree this way, wires its references, then commits it so creation calls see a complete scene.
    ObjectId create(std::string name, ObjectId parent = {});
    // Makes a created subtree live and activates what is active; runs creation calls.
    void commit(ObjectId root);

    // Attaches a plain component (a mesh, a UI element). Scripts go through Engine::addComponent, which
    // also gives them their calls.
    Component& attach(ObjectId id, std::unique_ptr<Component> component);

    bool valid(ObjectId id) const; // live and not being destroyed
    // The object, or nullptr for a handle whose object is gone (or was never made).
    GameObject* get(ObjectId id);
    const GameObject* get(ObjectId id) const;
    // The object of a handle that must still be good: asserts in debug builds.
    GameObject& at(ObjectId id);
    const GameObject& at(ObjectId id) const;

    void setActive(ObjectId id, bool active);
    bool activeSelf(ObjectId id) const;
    bool activeInHierarchy(ObjectId id) const;

    // Destroys the object and its children at the end of the current phase (flushDestroyed).
    // From this call on it is no longer valid, found or updated.
    void destroy(ObjectId id);
    void flushDestroyed();
    void markPersistent(ObjectId id);
    // Destroys every root that is not persistent.
    void destroyScene();

    // The active object of this exact name; the earliest activated when several share it.
    ObjectId find(std::string_view name) const;
    // How many active objects have this exact name, and the one activated after `id` among them.
    size_t countNamed(std::string_view name) const;
    ObjectId nextNamed(ObjectId id) const;
    void rename(ObjectId id, std::string name);
    void setTag(ObjectId id, std::string tag);

    // Reparents; keepWorld keeps the world placement, otherwise the local values stay.
    void setParent(ObjectId id, ObjectId parent, bool keepWorld = true);
    ObjectId childByName(ObjectId parent, std::string_view name) const;
    const std::vector<ObjectId>& roots() const { return roots_; }
    std::string path(ObjectId id) const;
    // The object at `path`, active or not: "/Root/Child" from the scene's roots, or "./Child",
    // "../Sibling" from `from`. None when a part names no child or the path is neither form.
    ObjectId atPath(ObjectId from, std::string_view path) const;

    Transform worldTransform(ObjectId id) const;
    Vec3 worldPosition(ObjectId id) const { return worldTransform(id).position; }
    Quat worldRotation(ObjectId id) const { return worldTransform(id).rotation; }
    // Placement. Every write goes through here, so physics hears of each (takeMoved).
    void setWorldPosition(ObjectId id, Vec3 p, Move how = Move::Continuous);
    void setWorldRotation(ObjectId id, Quat q, Move how = Move::Continuous);
    void setLocalPosition(ObjectId id, Vec3 p, Move how = Move::Continuous);
    void setLocalRotation(ObjectId id, Quat q, Move how = Move::Continuous);
    void setLocalScale(ObjectId id, Vec3 s, Move how = Move::Continuous);
    // Keeps `world` as the object's world position, to the bit, for as long as neither the object's local
    // position nor its parent's placement changes: the way back from world to a turned or scaled
    // parent's space rounds, and a place that was aimed at must read as exactly that place.
    void pinWorldPosition(ObjectId id, Vec3 world);
    // Both parts of a world placement in one write, one note for physics. Motion that leaves the object's
    // own placement as it is (a car standing in a queue) writes nothing and is no move.
    void setWorldPlacement(ObjectId id, Vec3 position, Quat rotation, Move how = Move::Continuous);
    // Puts the object at a world placement at once: a jump, drawn where it lands from this frame on.
    void teleport(ObjectId id, Vec3 position, Quat rotation) {
        setWorldPlacement(id, position, rotation, Move::Jump);
    }
    // The objects whose placement was written since the last call (their children move with them),
    // each once, a jump winning over motion. Kept only once someone asks (the physics world does).
    std::vector<Moved> takeMoved();
    // Placement the physics simulation computed for a body's object: written without a note for
    // takeMoved, which would hand it back to physics as a move.
    void placeSimulated(ObjectId id, Vec3 worldPosition, Quat worldRotation);
    Mat4 worldMatrix(ObjectId id) const;
    // The placement to draw: as worldTransform, but objects moved in fixed steps (StepPose) stand
    // between their last two steps by the blend set for this frame.
    Transform drawTransform(ObjectId id) const;
    Mat4 drawMatrix(ObjectId id) const;
    void setDrawBlend(float alpha) { drawBlend_ = alpha; }

    // Calls f for every valid object, parents before children, roots in order.
    void forEach(const std::function<void(ObjectId, GameObject&)>& f);
    size_t liveCount() const { return liveCount_; }
    // Slots made so far, each reused once its object is gone: the most objects there ever were at once.
    size_t slotCount() const { return slots_.size() - 1; }

  private:
    // The handle check first, then the object's fields that switching it reads: a slot starts a cache
    // line, so those share its first two.
    struct alignas(64) Slot {
        uint32_t generation = 1;
        bool used = false;
        GameObject object;
    };
    struct NameList {
        ObjectId first, last;
        size_t count = 0;
    };
    struct Pin {
        Vec3 world, local;
        Transform parent;
    };
    void noteMoved(ObjectId id, GameObject& o, Move how);
    void unpin(ObjectId id, GameObject& o);
    void activateSubtree(ObjectId id, bool parentActive, std::vector<ObjectId>& awoken);
    void deactivateSubtree(ObjectId id);
    void indexAdd(ObjectId id);
    void indexRemove(ObjectId id);
    void markDestroyed(ObjectId id);
    void freeSlot(ObjectId id);
    void detach(ObjectId id);
    void walk(ObjectId id, const std::function<void(ObjectId, GameObject&)>& f);
    Transform compose(ObjectId id, bool forDrawing) const;
    Transform placed(ObjectId id) const;
    void forget(ObjectId id);

    // Slots in blocks that are made as needed and never move, so every slot stays where it is as more
    // are made. A block holds many: the slots outlive the scene that made them, and spread one by one
    // among that scene's own blocks they would keep its pages from going back once it is left.
    class SlotBlocks {
      public:
        static constexpr size_t kPerBlock = 256;
        size_t size() const { return count_; }
        Slot& operator[](size_t i) { return blocks_[i / kPerBlock][i % kPerBlock]; }
        const Slot& operator[](size_t i) const { return blocks_[i / kPerBlock][i % kPerBlock]; }
        void emplace_back() {
            if (count_ % kPerBlock == 0) blocks_.push_back(std::make_unique<Slot[]>(kPerBlock));
            ++count_;
        }

      private:
        std::vector<std::unique_ptr<Slot[]>> blocks_;
        size_t count_ = 0;
    };
    SlotBlocks slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<ObjectId> roots_;
    std::vector<ObjectId> destroyQueue_;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, NameList, NameHash, std::equal_to<>> byName_;
    std::vector<ObjectId> moved_;
    std::unordered_map<ObjectId, Pin> pins_;
    bool trackMoves_ = false;
    uint64_t nextSerial_ = 1;
    uint64_t activations_ = 0;
    float drawBlend_ = 1;
    size_t liveCount_ = 0;
    WorldListener* listener_ = nullptr;
    std::vector<ActivationObserver*> observers_;
    // Kept between placement writes and reads, which happen many times a frame, so that they allocate
    // nothing once grown.
    std::vector<ObjectId> forgetStack_;
    mutable std::vector<const GameObject*> placeChain_;
};

// Asked thousands of times a frame (every placement read climbs its parents through here): inline.
inline const GameObject* World::get(ObjectId id) const {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.used && s.generation == id.generation ? &s.object : nullptr;
}

inline GameObject* World::get(ObjectId id) {
    return const_cast<GameObject*>(static_cast<const World&>(*this).get(id));
}

inline bool World::valid(ObjectId id) const {
    const GameObject* o = get(id);
    return o && o->live_ && !o->destroyPending_;
}

inline bool World::activeSelf(ObjectId id) const {
    const GameObject* o = get(id);
    return o && o->activeSelf_;
}

inline bool World::activeInHierarchy(ObjectId id) const {
    const GameObject* o = get(id);
    return o && o->activeInHierarchy_;
}

} // namespace sky
