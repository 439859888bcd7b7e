#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

// How long the game may wait between frames (opening the store at boot, the console's `set`, quitting)
// for another program that holds the store (a second copy of the game, a backup, a shell) to let go.
inline constexpr std::chrono::milliseconds kStoreLockWait{5000};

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

    // How long each later write may wait for another program holding the store to let go before it is
    // refused. A refusal of any other kind (read-only, full disk) never waits. The game writes with
    // none inside a frame, so no frame waits for another program to finish saving. A store that no
    // other program can hold has nothing to wait for and keeps none.
    virtual void setWriteWait(std::chrono::milliseconds wait) { (void)wait; }
    virtual std::chrono::milliseconds writeWait() const { return std::chrono::milliseconds(0); }
};

// Between frames only: the writes made while it lives may wait up to `wait`; the wait set before comes
// back when it ends.
class WritesMayWait {
  public:
    WritesMayWait(ProgressStore& store, std::chrono::milliseconds wait)
        : store_(store), before_(store.writeWait()) {
        store_.setWriteWait(wait);
    }
    ~WritesMayWait() { store_.setWriteWait(before_); }
    WritesMayWait(const WritesMayWait&) = delete;
    WritesMayWait& operator=(const WritesMayWait&) = delete;

  private:
    ProgressStore& store_;
    std::chrono::milliseconds before_;
};

} // namespace sky
