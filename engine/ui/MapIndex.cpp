#include "engine/ui/MapIndex.h"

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
    slots_.clear();
    holes_ = 0;
}

MapIndex::Slot* MapIndex::slotOf(ObjectId id) const {
    Slot* s = id.index < slots_.size() ? &slots_[id.index] : nullptr;
    return s && s->marked && s->generation == id.generation ? s : nullptr;
}

// One switched off and on again goes to the end, in the order things became active; its old place is a
// hole until the next read.
void MapIndex::objectActivated(ObjectId id) {
    Slot* slot = slotOf(id);
    if (!slot) {
        const GameObject* o = world_->get(id);
        const MapMark* m = o ? o->get<MapMark>() : nullptr;
        if (!m) return;
        if (slots_.size() <= id.index) slots_.resize(size_t(id.index) + 1);
        slot = &slots_[id.index];
        *slot = Slot{id.generation, 0, true, m->icon != MapIcon::None, false};
    }
    if (slot->listed) return;
    ++work_;
    auto& list = slot->marker ? markers_ : features_;
    slot->at = uint32_t(list.size());
    slot->listed = true;
    list.push_back(id);
}

void MapIndex::objectDeactivated(ObjectId id) {
    Slot* slot = slotOf(id);
    if (!slot || !slot->listed) return;
    ++work_;
    (slot->marker ? markers_ : features_)[slot->at] = ObjectId{};
    slot->listed = false;
    ++holes_;
}

// Closing the holes keeps the order, so overlapping features keep drawing in the same order.
void MapIndex::settle() const {
    if (!holes_) return;
    for (auto* list : {&features_, &markers_}) {
        size_t kept = 0;
        for (size_t i = 0; i < list->size(); ++i) {
            ++work_;
            ObjectId id = (*list)[i];
            if (!id) continue;
            if (kept != i) slots_[id.index].at = uint32_t(kept);
            (*list)[kept++] = id;
        }
        list->resize(kept);
    }
    holes_ = 0;
}

} // namespace sky
