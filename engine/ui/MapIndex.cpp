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
    gone_.clear();
}

void MapIndex::objectActivated(ObjectId id) {
    const GameObject* o = world_->get(id);
    const MapMark* m = o ? o->get<MapMark>() : nullptr;
    if (!m) return;
    settle(); // one switched off and on again goes to the end, in the order things became active
    (m->icon == MapIcon::None ? features_ : markers_).push_back(id);
}

void MapIndex::objectDeactivated(ObjectId id) {
    const GameObject* o = world_ ? world_->get(id) : nullptr;
    if (o && !o->get<MapMark>()) return;
    gone_.insert(id);
}

// Removal keeps the order, so overlapping features keep drawing in the same order.
void MapIndex::settle() const {
    if (gone_.empty()) return;
    for (auto* list : {&features_, &markers_})
        std::erase_if(*list, [&](ObjectId id) { return gone_.count(id) > 0; });
    gone_.clear();
}

} // namespace sky
