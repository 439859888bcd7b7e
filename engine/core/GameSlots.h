#pragma once
#include <memory>
#include <unordered_map>

#include "engine/core/Component.h"

namespace sky {

// The game's values that belong to no scene and outlive every scene load (what the game's design calls
// static: the loading scenes' targets, the startup object's slot, the walkers' slots). One value of each
// type per engine, value-initialised on first use and owned by the engine, so two engines in one
// process never see each other's. Key each slot by a type of its own.
class GameSlots {
  public:
    template <class T> T& get() {
        std::shared_ptr<void>& slot = slots_[componentTypeOf<T>()];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

  private:
    std::unordered_map<ComponentType, std::shared_ptr<void>> slots_;
};

} // namespace sky
