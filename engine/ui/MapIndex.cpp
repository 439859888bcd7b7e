#include "engine/ui/MapIndex.h"

#include <algorithm>

#include "engine/ui/MapComponents.h"

namespace sky {

MapIndex::~MapIndex() {
    forget();
}

void MapIndex::watch(World& world) {
    forget();
    world_ = &world;
    world.addObserver(this);
    world.forEach([this](ObjectId id, GameObject& o) {
        if (o.activeInHierarchy()) objectActivated(id);
    });
}

void MapIndex::forget() {
    if (world_) world_->removeObserver(this);
    world_ = nullptr;
    features_.clear();
    markers_.clear();
}

void MapIndex::objectActivated(ObjectId id) {
    const GameObject* o = world_->get(id);
    const MapMark* m = o ? o->get<MapMark>() : nullptr;
    if (!m) return;
    (m->icon == MapIcon::None ? features_ : markers_).push_back(id);
}

void MapIndex::objectDeactivated(ObjectId id) {
    // Removal keeps the order, so overlapping features keep drawing in the same order.
    for (auto* list : {&features_, &markers_})
        if (auto it = std::find(list->begin(), list->end(), id); it != list->end()) {
            list->erase(it);
            return;
        }
}

} // namespace sky
