#pragma once
#include "engine/store/ProgressStore.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sky {

namespace detail {
struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
// Until when a connection waits for another program to let go of the file; its busy handler reads it.
struct LockDeadline {
    std::chrono::steady_clock::time_point until{};
};
} // namespace detail

// Where progress is kept when the player names no folder: $XDG_DATA_HOME/skyport/progress.db when
// XDG_DATA_HOME holds an absolute path, else $HOME/.local/share/skyport/progress.db.
std::string defaultStorePath();

// The store file inside the folder given with --data-dir.
std::string storePathInDir(const std::string& dir);

// Progress kept in one SQLite file. Every write is committed and synced before it returns, and a
// second running copy of the game may have the same file open at once.
// One store is used from one thread at a time.
// Opening, reads and (until setWriteWait says otherwise) writes wait up to `lockWait` for another
// program holding the file: several copies starting together take turns instead of one giving up.
// Reads rarely wait at all: another program's write does not hold them up, only a program that takes
// the whole file for itself does, and a read that gave up would pass for an absent key.
class SqliteStore final : public ProgressStore {
  public:
    // Opens the store at `path`, creating the file and its missing parent folders.
    // A file that cannot be read as a store is renamed to `<path>.bad-YYYYMMDD-HHMMSS` (never deleted)
    // and a fresh store takes its place, holding every key that could still be read from the old one.
    // A good store that cannot be written (read-only folder or file, full disk) is opened for reading
    // only: saved progress shows and every write returns false.
    // Returns nullptr only when no store can be had at `path` at all (the folder cannot be made, the
    // file is held by another program for longer than `lockWait`, ...); the caller then plays without
    // saving. When anything went wrong, *outNotice gets one line for the player (to print on stderr);
    // otherwise it is emptied.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string* outNotice = nullptr,
                                             std::chrono::milliseconds lockWait = kStoreLockWait);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool hasKey(std::string_view key) const override;
    int64_t getInt(std::string_view key) const override;
    // A write that fails (disk full, file locked too long) leaves the old value and says so on stderr.
    bool setInt(std::string_view key, int64_t value) override;
    std::string getString(std::string_view key) const override;
    bool setString(std::string_view key, std::string_view value) override;
    // With zero, a write to a file that another program holds is refused at once.
    void setWriteWait(std::chrono::milliseconds wait) override { writeWait_ = wait; }
    std::chrono::milliseconds writeWait() const override { return writeWait_; }

    const std::string& path() const { return path_; }
    // True when the store was opened for reading only.
    bool readOnly() const;

  private:
    SqliteStore(std::string path, std::chrono::milliseconds lockWait,
                std::unique_ptr<detail::LockDeadline> deadline, detail::SqliteHandle db,
                detail::StatementHandle read, detail::StatementHandle write);

    // Steps the read statement for `key` and returns the SQLite type of the value found, or 0 when the
    // key is absent or the read failed. The caller resets the statement.
    int stepRead(std::string_view key) const;
    bool finishWrite(std::string_view key, bool bound);
    void reportFailure(const char* action, std::string_view key) const;

    std::string path_;
    std::chrono::milliseconds lockWait_;
    std::chrono::milliseconds writeWait_;
    std::unique_ptr<detail::LockDeadline> deadline_; // before db_: the connection's busy handler reads it
    detail::SqliteHandle db_;
    // Declared after db_ so they are finalized before the connection closes.
    detail::StatementHandle read_;  // value of one key, shared by the three reads
    detail::StatementHandle write_; // insert-or-replace of one key, shared by the two writes
};

} // namespace sky
