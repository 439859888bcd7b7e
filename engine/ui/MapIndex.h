#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/World.h"

namespace sky {

// The objects with a map mark that are active in the hierarchy right now, kept up to date by hearing
// activations, so the mini-map never walks the world. Ground features and markers are kept apart, each in
// the order they became active. A mark attached to an object that is already active is not heard of, and
// a mark's icon is read when its object is first heard of: it keeps the list it went to first.
//
// Cost: switching a marked object on or off is O(1) (one array look-up; what went off leaves a hole), and
// reads none of the object's components after its first activation. The first read after switch-offs
// closes the holes in one pass over the lists, which the reader walks anyway.
class MapIndex final : public ActivationObserver {
  public:
    MapIndex() = default;
    MapIndex(const MapIndex&) = delete;
    MapIndex& operator=(const MapIndex&) = delete;
    ~MapIndex() override;

    // Starts hearing `world` (which must outlive this or be forgotten first) and takes in what is
    // active in it now.
    void watch(World& world);
    void forget();

    const std::vector<ObjectId>& features() const {
        settle();
        return features_;
    }
    const std::vector<ObjectId>& markers() const {
        settle();
        return markers_;
    }

    // Entries touched since this was made: one for each mark switched on or off, one for each entry a
    // read's closing pass walks. What shows the index's work grows with the town, not its square.
    uint64_t work() const { return work_; }

    void objectActivated(ObjectId id) override;
    void objectDeactivated(ObjectId id) override;

  private:
    // What the index knows of the object in one world slot. A mark stays with its object until the object
    // is gone, so it is read once, when the object is first heard of: switching it on again reads
    // nothing of the object's components.
    struct Slot {
        uint32_t generation = 0; // of the object described
        uint32_t at = 0;         // index in its list, while listed
        bool marked = false;     // the object has a mark
        bool marker = false;     // with an icon: a marker, else a ground feature
        bool listed = false;
    };
    Slot* slotOf(ObjectId id) const;
    void settle() const;

    World* world_ = nullptr;
    // Holes (ObjectId{}) stand where an object went off since the last read.
    mutable std::vector<ObjectId> features_, markers_;
    mutable std::vector<Slot> slots_; // by the world's object index: where each listed id is
    mutable size_t holes_ = 0;
    mutable uint64_t work_ = 0;
};

} // namespace sky
