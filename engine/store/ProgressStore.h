#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

// The game's persistent key-value store of integers and texts. Absent keys read as 0 or "".
// Every write is durable when it returns: a value survives the process being killed right after.
// A key holds one value; writing an integer over a text (or the other way) replaces it.
class ProgressStore {
  public:
    virtual ~ProgressStore() = default;
    virtual bool hasKey(std::string_view key) const = 0;
    // 0 when absent or when the key holds a text.
    virtual int64_t getInt(std::string_view key) const = 0;
    // Writes return true once the value is durable, false when the store refused it (locked, read-only,
    // full disk); the old value then stays.
    virtual bool setInt(std::string_view key, int64_t value) = 0;
    // "" when absent or when the key holds an integer.
    virtual std::string getString(std::string_view key) const = 0;
    virtual bool setString(std::string_view key, std::string_view value) = 0;
};

} // namespace sky
