#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace sky {

class Behaviour;

// A placement: position, rotation and scale, in a parent's frame or the world's.
struct Transform {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
};

// One scene object. Lives in a World slot; reach it through its ObjectId. Everything an index, the
// hierarchy or physics depends on (name, parent, active flags, placement) is read here and written only
// through the World, so no write can slip past the name index or the bodies that follow placement.
class GameObject {
  public:
    const std::string& name() const { return name_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    bool live() const { return live_; }     // false while a scene is being built, and once destroyed
    bool awoken() const { return awoken_; } // creation calls have run
    bool persistent() const { return persistent_; }
    bool destroyPending() const { return destroyPending_; }
    uint64_t serial() const { return serial_; }           // creation order, for stable ordering
    uint64_t activatedAt() const { return activatedAt_; } // when it last became active in the hierarchy
    ObjectId parent() const { return parent_; }
    const std::vector<ObjectId>& children() const { return children_; }
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T> T* get() const {
        for (auto& c : components_)
            if (c->type() == T::staticType()) return static_cast<T*>(c.get());
        return nullptr;
    }

  private:
    friend class World;
    friend class Engine;

    // What switching the object on or off reads and writes comes first, within two cache lines of the
    // world's slot: a level's set-up frame switches thousands of objects, and each further line touched
    // per object is a miss once the town outgrows the cache.
    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool live_ = false;
    bool awoken_ = false;
    bool persistent_ = false; // roots only
    bool destroyPending_ = false;
    uint8_t moved_ = 0;   // placement written since physics last looked (World::Move)
    bool pinned_ = false; // World keeps an exact world position for it
    uint64_t activatedAt_ = 0;
    ObjectId parent_;
    ObjectId namePrev_, nameNext_; // the active objects of one name, in activation order
    std::vector<ObjectId> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t serial_ = 0;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    // The world placement composed from the parents, kept until a placement write above or here forgets
    // it (World::forget). A known placement implies a known parent's.
    mutable Transform world_;
    mutable bool worldKnown_ = false;

  public:
    std::string tag = "Untagged"; // free to change: nothing indexes it
};

} // namespace sky
