#include "engine/store/SqliteStore.h"

#include "engine/core/UserFolders.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace sky {

namespace fs = std::filesystem;

void detail::SqliteCloser::operator()(sqlite3* db) const {
    // The busy handler's deadline may already be gone; closing needs no waiting.
    sqlite3_busy_handler(db, nullptr, nullptr);
    sqlite3_close_v2(db);
}
void detail::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

namespace {

using detail::LockDeadline;
using detail::SqliteHandle;
using detail::StatementHandle;
using Clock = std::chrono::steady_clock;

constexpr const char* kStoreFileName = "progress.db";

// No declared type on `value`: the column keeps each value as written, so "42" stays a text.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS progress (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kReadValue = "SELECT value FROM progress WHERE key = ?1";
constexpr const char* kWriteValue = "INSERT OR REPLACE INTO progress (key, value) VALUES (?1, ?2)";

// Files SQLite keeps beside the store; they belong to it and move with it.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

// -- statements -----------------------------------------------------------------------------------

// A null data pointer would bind SQL NULL; an empty view must store an empty text.
int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Puts a statement back for its next use, dropping the bindings that point into the caller's strings.
class ScopedReset {
  public:
    explicit ScopedReset(sqlite3_stmt* statement) : statement_(statement) {}
    ~ScopedReset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    ScopedReset(const ScopedReset&) = delete;
    ScopedReset& operator=(const ScopedReset&) = delete;

  private:
    sqlite3_stmt* statement_;
};

std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    int bytes = sqlite3_column_bytes(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                : std::string();
}

// -- waiting for the lock ------------------------------------------------------------------------

// SQLite's own busy handler sleeps ever longer between looks at the lock, up to 100 ms, while a copy
// that writes again and again takes it back at once: the waiting copy misses the short moments the lock
// is free and starves. Looking every millisecond catches them. Returns at once past the deadline, so
// a zero wait is refused at once.
int waitForLock(void* deadline, int /*tries*/) {
    if (Clock::now() >= static_cast<const LockDeadline*>(deadline)->until) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// Refusals that come from another connection holding the file: worth waiting out.
bool isBusy(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// -- opening ---------------------------------------------------------------------------------------

enum class Outcome { Ready, BadFile, Failed };

// How the file is opened: normally for writing; for reading when it cannot be written; and as a file
// nobody changes when not even SQLite's shared-memory file can be made beside it (a read-only folder).
enum class Access { ReadWrite, ReadOnly, Immutable };

using Value = std::variant<int64_t, std::string>;
using Rows = std::vector<std::pair<std::string, Value>>;

struct Attempt {
    Outcome outcome = Outcome::Failed;
    std::string reason;
    bool hasTable = false;
    bool damaged = false; // bad because pages are broken, not because it is some other file
    bool busy = false;    // another connection held the file; worth trying again
    bool readOnly = false;
    Rows carried;                           // of a damaged file: the rows that could still be read
    std::unique_ptr<LockDeadline> deadline; // before db: the connection's busy handler reads it
    SqliteHandle db;
    StatementHandle read;
    StatementHandle write;
};

Attempt attemptWith(Outcome outcome, std::string reason) {
    Attempt attempt;
    attempt.outcome = outcome;
    attempt.reason = std::move(reason);
    return attempt;
}

// Only damage is a reason to move a file aside; a locked or unreachable store is left where it is.
Attempt failedFrom(sqlite3* db) {
    int code = sqlite3_errcode(db) & 0xff;
    bool damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    Attempt attempt = attemptWith(damaged ? Outcome::BadFile : Outcome::Failed, sqlite3_errmsg(db));
    attempt.damaged = damaged;
    // SQLite reports a lost race for the shared-memory index as a protocol error; it passes as well.
    attempt.busy = isBusy(code) || code == SQLITE_PROTOCOL;
    return attempt;
}

StatementHandle prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return StatementHandle(statement);
}

// Runs `sql` and hands each result row to `onRow`; false when SQLite reports an error.
template <typename OnRow> bool forEachRow(sqlite3* db, const char* sql, OnRow&& onRow) {
    StatementHandle statement = prepare(db, sql);
    if (!statement) return false;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        onRow(statement.get());
    return rc == SQLITE_DONE;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

// Whether the progress table has a text key and a value column that does not convert what is written
// into it. False when the table could not be read.
bool readShape(sqlite3* db, bool& shapeOk) {
    int columns = 0;
    bool keyOk = false, valueOk = false;
    bool read =
        forEachRow(db, "SELECT name, type, pk FROM pragma_table_info('progress')", [&](sqlite3_stmt* row) {
            ++columns;
            std::string name = columnText(row, 0), type = columnText(row, 1);
            bool primary = sqlite3_column_int(row, 2) == 1;
            if (name == "key") keyOk = primary && equalsIgnoringCase(type, "TEXT");
            if (name == "value") valueOk = !primary && (type.empty() || equalsIgnoringCase(type, "BLOB"));
        });
    shapeOk = columns == 2 && keyOk && valueOk;
    return read;
}

// Looks at what the file holds without writing to it, so that a file judged bad is moved aside as it
// was found. An empty file is fine: it becomes a new store.
Attempt inspect(sqlite3* db) {
    int64_t objects = 0, progressTables = 0;
    bool listed = forEachRow(db,
                             "SELECT count(*), coalesce(sum(type = 'table' AND name = 'progress'), 0) "
                             "FROM sqlite_master",
                             [&](sqlite3_stmt* row) {
                                 objects = sqlite3_column_int64(row, 0);
                                 progressTables = sqlite3_column_int64(row, 1);
                             });
    if (!listed) return failedFrom(db);
    if (objects > 0 && progressTables == 0) return attemptWith(Outcome::BadFile, "it is some other database");
    if (progressTables > 0) {
        bool shapeOk = false;
        if (!readShape(db, shapeOk)) return failedFrom(db);
        if (!shapeOk) return attemptWith(Outcome::BadFile, "its progress table has an unexpected shape");
    }
    std::string verdict;
    bool checked = forEachRow(db, "PRAGMA quick_check", [&](sqlite3_stmt* row) {
        if (verdict.empty()) verdict = columnText(row, 0);
    });
    if (!checked) return failedFrom(db);
    if (verdict != "ok") {
        Attempt damaged = attemptWith(Outcome::BadFile, "damaged: " + verdict);
        damaged.damaged = true;
        return damaged;
    }
    Attempt ready = attemptWith(Outcome::Ready, {});
    ready.hasTable = progressTables > 0;
    return ready;
}

// The rows of a damaged store that can still be read. A broken page ends a scan, so the table is read
// from both ends: only the rows on the broken pages are lost.
Rows readableRows(sqlite3* db) {
    std::map<std::string, Value> found;
    for (const char* sql : {"SELECT key, value FROM progress ORDER BY key",
                            "SELECT key, value FROM progress ORDER BY key DESC"}) {
        forEachRow(db, sql, [&](sqlite3_stmt* row) {
            if (sqlite3_column_type(row, 0) != SQLITE_TEXT) return;
            int type = sqlite3_column_type(row, 1);
            if (type == SQLITE_INTEGER)
                found.emplace(columnText(row, 0), sqlite3_column_int64(row, 1));
            else if (type == SQLITE_TEXT)
                found.emplace(columnText(row, 0), columnText(row, 1));
        });
    }
    return Rows(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

bool inWalMode(sqlite3* db) {
    bool wal = false;
    forEachRow(db, "PRAGMA journal_mode", [&](sqlite3_stmt* row) { wal = columnText(row, 0) == "wal"; });
    return wal;
}

// WAL with FULL sync: each commit is on disk when the write returns, and readers never wait on a writer.
// A store already in WAL mode (every store but a new one) is opened without taking the write lock,
// which copies saving over and over would make it wait for.
bool prepareForUse(sqlite3* db, bool needsTable) {
    int rc =
        inWalMode(db) ? SQLITE_OK : sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && needsTable) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// True when the file's first bytes cannot begin an SQLite database. Checked before SQLite opens it,
// because SQLite would open a -wal lying beside it and may tidy that away on closing; the companions
// of a bad file are moved aside untouched. Anything that cannot be read is left for SQLite to report.
bool lacksDatabaseHeader(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    uintmax_t size = fs::file_size(path, error);
    if (error || size == 0) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    char head[16] = {};
    in.read(head, sizeof head);
    auto got = static_cast<uintmax_t>(in.gcount());
    if (got != std::min<uintmax_t>(size, sizeof head)) return false;
    return got < sizeof head || std::memcmp(head, "SQLite format 3", sizeof head) != 0;
}

// A file: URI for `path` with `query`, escaping what a URI would read as its own syntax.
std::string uriFor(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#' || c <= ' ' || c >= 0x7f) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

SqliteHandle openConnection(const std::string& path, Access access, int& rc) {
    sqlite3* raw = nullptr;
    if (access == Access::ReadWrite)
        rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    else
        rc = sqlite3_open_v2(uriFor(path, access == Access::ReadOnly ? "mode=ro" : "immutable=1").c_str(),
                             &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    return SqliteHandle(raw); // SQLite hands back a handle even when opening fails; it must be closed
}

// One try at opening; every wait for the lock inside it ends at `until`.
Attempt attemptOpen(const std::string& path, Access access, Clock::time_point until) {
    if (lacksDatabaseHeader(path)) return attemptWith(Outcome::BadFile, "file is not a database");
    int rc = SQLITE_OK;
    SqliteHandle db = openConnection(path, access, rc);
    if (rc != SQLITE_OK)
        return attemptWith(Outcome::Failed, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    auto deadline = std::make_unique<LockDeadline>(LockDeadline{until});
    sqlite3_busy_handler(db.get(), waitForLock, deadline.get());
    Attempt attempt = inspect(db.get());
    attempt.deadline = std::move(deadline);
    if (attempt.outcome == Outcome::BadFile && attempt.damaged) attempt.carried = readableRows(db.get());
    if (attempt.outcome != Outcome::Ready) return attempt;
    // A write-protected file opens for reading even when writing was asked for.
    attempt.readOnly = sqlite3_db_readonly(db.get(), "main") == 1;
    if (attempt.readOnly && access == Access::ReadWrite) attempt.reason = "the file cannot be written";
    if (!attempt.readOnly && !prepareForUse(db.get(), !attempt.hasTable)) return failedFrom(db.get());
    if (!attempt.hasTable && attempt.readOnly)
        return attemptWith(Outcome::Failed, "it holds no progress yet");
    attempt.read = prepare(db.get(), kReadValue);
    attempt.write = prepare(db.get(), kWriteValue);
    if (!attempt.read || !attempt.write) return failedFrom(db.get());
    attempt.db = std::move(db);
    return attempt;
}

// How long one try at opening waits for the lock before it looks at the file afresh: copies starting
// together on a new store all find it without a table, but only the first needs to make it; the
// others, looking again, find the table and need no lock that the first, saving already, would hold.
constexpr std::chrono::milliseconds kOpenTryWait{100};

// Opens with `access`, trying again while another copy of the game holds the file, for `lockWait` in
// all. The busy handler does not cover every wait: two copies that each read before asking to write
// are refused at once so that neither waits on the other forever.
Attempt attemptOpenWaiting(const std::string& path, Access access, std::chrono::milliseconds lockWait) {
    const auto deadline = Clock::now() + lockWait;
    for (;;) {
        Attempt attempt = attemptOpen(path, access, std::min(deadline, Clock::now() + kOpenTryWait));
        if (!attempt.busy || Clock::now() >= deadline) return attempt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// -- moving a bad file aside -----------------------------------------------------------------------

bool pathTaken(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Renames without replacing an existing file, so an earlier bad file is never lost. Returns errno.
int renameNoReplace(const std::string& from, const std::string& to) {
#ifndef __EMSCRIPTEN__ // the browser's file system has no no-replace rename
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // A filesystem without no-replace renames: checking first is the best that can be done.
    if (pathTaken(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string badFileStem(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return path + ".bad-" + stamp;
}

// Moves the store and its companions to the first free `<path>.bad-<time>[-N]`. Returns the new name,
// or "" with `error` set.
std::string moveAside(const std::string& path, std::string& error) {
    const std::string stem = badFileStem(path);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string target = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
        bool companionTaken = false;
        for (const char* suffix : kCompanionSuffixes)
            companionTaken = companionTaken || pathTaken(target + suffix);
        if (companionTaken) continue;
        int rc = renameNoReplace(path, target);
        if (rc == EEXIST) continue;
        if (rc != 0) {
            error = std::strerror(rc);
            return {};
        }
        // A fresh store must not pick up the old file's journal, so a companion left behind is a failure.
        for (const char* suffix : kCompanionSuffixes) {
            if (!pathTaken(path + suffix)) continue;
            if (int moved = renameNoReplace(path + suffix, target + suffix); moved != 0) {
                error = std::string("its ") + suffix + " file: " + std::strerror(moved);
                return {};
            }
        }
        return target;
    }
    error = "no free name to move it to";
    return {};
}

// -- opening, or replacing a bad file -------------------------------------------------------------

std::string makeParentFolders(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    std::error_code error;
    if (!parent.empty()) fs::create_directories(parent, error);
    return error ? error.message() : std::string();
}

// The notice goes out as one line even when a path holds a line break.
std::string asOneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

constexpr const char* kNoSaving = "; progress will not be saved this session";

// Writes the rows in one transaction; returns how many were kept.
size_t carryOver(sqlite3* db, sqlite3_stmt* write, const Rows& rows) {
    if (rows.empty() || sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 0;
    size_t kept = 0;
    for (const auto& [key, value] : rows) {
        ScopedReset reset(write);
        bool bound = bindText(write, 1, key) == SQLITE_OK &&
                     (std::holds_alternative<int64_t>(value)
                          ? sqlite3_bind_int64(write, 2, std::get<int64_t>(value))
                          : bindText(write, 2, std::get<std::string>(value))) == SQLITE_OK;
        if (bound && sqlite3_step(write) == SQLITE_DONE) ++kept;
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return kept;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return 0;
}

// Moves a bad store aside and opens a fresh one in its place, holding what could be read from the old
// one; `notice` tells the player what happened.
Attempt replaceBadFile(const std::string& path, Attempt bad, std::chrono::milliseconds lockWait,
                       std::string& notice) {
    const std::string what =
        "skyport: the progress store " + path + " could not be read (" + bad.reason + ")";
    bad.db.reset(); // SQLite lets go of the file and its companions before they are renamed
    std::string moveError;
    std::string moved = moveAside(path, moveError);
    if (moved.empty()) {
        notice = what + " and could not be moved aside (" + moveError + ")" + kNoSaving;
        return attemptWith(Outcome::Failed, moveError);
    }
    Attempt fresh = attemptOpenWaiting(path, Access::ReadWrite, lockWait);
    if (fresh.outcome != Outcome::Ready) {
        notice = what + "; moved it to " + moved + "; a new store could not be made (" + fresh.reason + ")" +
                 kNoSaving;
        return fresh;
    }
    fresh.deadline->until = Clock::now() + lockWait;
    size_t kept = carryOver(fresh.db.get(), fresh.write.get(), bad.carried);
    notice = what + "; moved it to " + moved +
             (kept == 0 ? "; starting with empty progress"
                        : "; carried over the " + std::to_string(kept) + " keys that could still be read");
    return fresh;
}

bool holdsData(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && fs::file_size(path, error) > 0 && !error;
}

// A good store that cannot be written is still worth reading: the player's progress shows. A plain
// read-only open needs SQLite's shared-memory file beside the store; where none can be made, the file
// is read as one that nobody changes, which is true of a read-only folder.
Attempt openForReading(const std::string& path, std::chrono::milliseconds lockWait) {
    Attempt attempt = attemptOpenWaiting(path, Access::ReadOnly, lockWait);
    if (attempt.outcome == Outcome::Failed && !attempt.busy)
        attempt = attemptOpen(path, Access::Immutable, Clock::now() + lockWait);
    return attempt;
}

Attempt openOrReplace(const std::string& path, std::chrono::milliseconds lockWait, std::string& notice) {
    if (std::string error = makeParentFolders(path); !error.empty()) {
        notice = "skyport: could not create the folder for the progress store " + path + " (" + error + ")" +
                 kNoSaving;
        return attemptWith(Outcome::Failed, error);
    }
    Attempt first = attemptOpenWaiting(path, Access::ReadWrite, lockWait);
    if (first.outcome == Outcome::BadFile) return replaceBadFile(path, std::move(first), lockWait, notice);
    if (first.outcome == Outcome::Failed && !first.busy && holdsData(path)) {
        Attempt reading = openForReading(path, lockWait);
        if (reading.outcome == Outcome::Ready) {
            reading.readOnly = true;
            reading.reason = first.reason;
            first = std::move(reading);
        }
    }
    if (first.outcome == Outcome::Failed)
        notice =
            "skyport: the progress store " + path + " could not be opened (" + first.reason + ")" + kNoSaving;
    else if (first.readOnly)
        notice = "skyport: the progress store " + path + " can only be read" +
                 (first.reason.empty() ? std::string() : " (" + first.reason + ")") + kNoSaving;
    return first;
}

} // namespace

// -- public ----------------------------------------------------------------------------------------

std::string defaultStorePath() {
    return (userFolder("XDG_DATA_HOME", ".local/share") / "skyport" / kStoreFileName).string();
}

std::string storePathInDir(const std::string& dir) {
    return (fs::path(dir) / kStoreFileName).string();
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string* outNotice,
                                               std::chrono::milliseconds lockWait) {
    std::string notice;
    Attempt attempt = openOrReplace(path, lockWait, notice);
    if (outNotice) *outNotice = asOneLine(std::move(notice));
    if (attempt.outcome != Outcome::Ready) return nullptr;
    return std::unique_ptr<SqliteStore>(new SqliteStore(path, lockWait, std::move(attempt.deadline),
                                                        std::move(attempt.db), std::move(attempt.read),
                                                        std::move(attempt.write)));
}

SqliteStore::SqliteStore(std::string path, std::chrono::milliseconds lockWait,
                         std::unique_ptr<detail::LockDeadline> deadline, detail::SqliteHandle db,
                         detail::StatementHandle read, detail::StatementHandle write)
    : path_(std::move(path)), lockWait_(lockWait), writeWait_(lockWait), deadline_(std::move(deadline)),
      db_(std::move(db)), read_(std::move(read)), write_(std::move(write)) {}

bool SqliteStore::readOnly() const {
    return sqlite3_db_readonly(db_.get(), "main") == 1;
}

SqliteStore::~SqliteStore() = default;

bool SqliteStore::hasKey(std::string_view key) const {
    ScopedReset reset(read_.get());
    return stepRead(key) != 0;
}

int64_t SqliteStore::getInt(std::string_view key) const {
    ScopedReset reset(read_.get());
    return stepRead(key) == SQLITE_INTEGER ? sqlite3_column_int64(read_.get(), 0) : 0;
}

std::string SqliteStore::getString(std::string_view key) const {
    ScopedReset reset(read_.get());
    return stepRead(key) == SQLITE_TEXT ? columnText(read_.get(), 0) : std::string();
}

bool SqliteStore::setInt(std::string_view key, int64_t value) {
    ScopedReset reset(write_.get());
    return finishWrite(key, bindText(write_.get(), 1, key) == SQLITE_OK &&
                                sqlite3_bind_int64(write_.get(), 2, value) == SQLITE_OK);
}

bool SqliteStore::setString(std::string_view key, std::string_view value) {
    ScopedReset reset(write_.get());
    return finishWrite(key, bindText(write_.get(), 1, key) == SQLITE_OK &&
                                bindText(write_.get(), 2, value) == SQLITE_OK);
}

int SqliteStore::stepRead(std::string_view key) const {
    deadline_->until = Clock::now() + lockWait_;
    if (bindText(read_.get(), 1, key) != SQLITE_OK) {
        reportFailure("read", key);
        return 0;
    }
    int rc = sqlite3_step(read_.get());
    if (rc == SQLITE_ROW) return sqlite3_column_type(read_.get(), 0);
    if (rc != SQLITE_DONE) reportFailure("read", key);
    return 0;
}

// In autocommit mode the step is the commit: SQLITE_DONE means the value is on disk. A refusal that
// the busy handler does not wait out is tried again until the write wait is used up; with none, a held
// file refuses the write at once.
bool SqliteStore::finishWrite(std::string_view key, bool bound) {
    deadline_->until = Clock::now() + writeWait_;
    while (bound) {
        int rc = sqlite3_step(write_.get());
        if (rc == SQLITE_DONE) return true;
        if (!isBusy(rc) || Clock::now() >= deadline_->until) break;
        sqlite3_reset(write_.get()); // keeps the bindings for the next try
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reportFailure("save", key);
    return false;
}

void SqliteStore::reportFailure(const char* action, std::string_view key) const {
    std::fprintf(stderr, "skyport: could not %s progress key '%.*s' in %s (%s)\n", action,
                 static_cast<int>(key.size()), key.data() ? key.data() : "", path_.c_str(),
                 sqlite3_errmsg(db_.get()));
}

} // namespace sky
