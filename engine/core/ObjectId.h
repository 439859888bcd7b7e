#pragma once
#include <cstdint>
#include <functional>

namespace sky {

// Handle of a scene object: slot index and generation. The zero handle means "none"; the handle of a
// destroyed object stops being valid (its slot's generation moves on), so a stale handle never dangles.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return index != 0; }
    friend bool operator==(ObjectId a, ObjectId b) = default;
};

} // namespace sky

template <> struct std::hash<sky::ObjectId> {
    size_t operator()(sky::ObjectId id) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(id.generation) << 32) | id.index);
    }
};
