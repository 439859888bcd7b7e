#pragma once
#include "engine/store/ProgressStore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace sky {

// Progress kept only in memory: for tests of the layers above the store, and for a session whose
// store file could not be opened. Behaves like SqliteStore except that nothing outlives the object.
class MemoryStore final : public ProgressStore {
  public:
    bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

    int64_t getInt(std::string_view key) const override {
        const auto* value = find<int64_t>(key);
        return value ? *value : 0;
    }

    bool setInt(std::string_view key, int64_t value) override {
        values_.insert_or_assign(std::string(key), value);
        return true;
    }

    std::string getString(std::string_view key) const override {
        const auto* value = find<std::string>(key);
        return value ? *value : std::string();
    }

    bool setString(std::string_view key, std::string_view value) override {
        values_.insert_or_assign(std::string(key), std::string(value));
        return true;
    }

  private:
    using Value = std::variant<int64_t, std::string>;

    // The value of `key` when it holds a T, else nullptr.
    template <typename T> const T* find(std::string_view key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
    }

    // std::less<> lets lookups take the string_view without building a std::string.
    std::map<std::string, Value, std::less<>> values_;
};

} // namespace sky
