#pragma once
#include <unordered_set>
#include <vector>

#include "engine/core/World.h"

namespace sky {

// The objects with a map mark that are active in the hierarchy right now, kept up to date by hearing
// activations, so the mini-map never walks the world. Ground features and markers are kept apart, each in
// the order they became active. A mark attached to an object that is already active is not heard of.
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

    void objectActivated(ObjectId id) override;
    void objectDeactivated(ObjectId id) override;

  private:
    // Switching off a group of a few thousand marked objects removes them all in one pass on the next
    // read, not one search through the lists each.
    void settle() const;

    World* world_ = nullptr;
    mutable std::vector<ObjectId> features_, markers_;
    mutable std::unordered_set<ObjectId> gone_; // switched off since the lists were last settled
};

} // namespace sky
