#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace sky {

class Behaviour;

// One scene object. Lives in a World slot; reach it through its ObjectId.
struct GameObject {
    std::string name;
    std::string tag = "Untagged";
    bool activeSelf = true;
    bool activeInHierarchy = false; // kept up to date by World
    bool live = false;              // false while a scene is still being built, and once destroyed
    bool awoken = false;            // creation calls have run
    bool persistent = false;        // survives scene loads (roots only)
    bool destroyPending = false;
    uint64_t serial = 0;            // creation order, for stable ordering
    uint64_t activatedAt = 0;       // when it last became active in the hierarchy (World's counter)
    ObjectId parent;
    std::vector<ObjectId> children;
    Vec3 localPosition{0.0f};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1.0f};
    std::vector<std::unique_ptr<Component>> components;
    uint32_t runningTween = 0; // id of the move tween currently moving this object, 0 for none

    template <class T> T* get() const {
        for (auto& c : components)
            if (c->type() == T::staticType()) return static_cast<T*>(c.get());
        return nullptr;
    }
};

} // namespace sky
