// The file store: what it keeps on disk, what survives a crash, what happens to a bad file, and how
// it behaves next to a second running copy of the game.
#include "engine/store/SqliteStore.h"
#include "tests/store/StoreTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/fs.h>
#include <regex>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// A plain SQLite connection, for looking at the store file from outside the store.
class RawDb {
  public:
    // The result is not looked at here: a failed open shows in exec() returning false or in text()
    // returning an error string. SQLite creates a missing file once something is written, which
    // databaseBytes relies on.
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    // Not copyable, because two copies would close the same connection.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool exec(const std::string& sql) {
        // Runs all the statements in the string, separated by semicolons, and stops at the first
        // that fails. Rows are thrown away.
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // The first column of the first row, or "<error: ...>".
    std::string text(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        // When preparing fails SQLite leaves the statement null, so there is nothing to finalize
        // on this path.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return std::string("<error: ") + sqlite3_errmsg(db_) + ">";
        std::string result;
        // SQLite converts other types to text here, so an integer 8 comes back as "8". A NULL
        // value gives a null pointer and goes the error way, like a query without rows.
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        else
            result = std::string("<error: ") + sqlite3_errmsg(db_) + ">";
        // The text pointer belongs to the statement and dies with it, so the result has to be
        // copied before this. An unfinalized statement would also keep the connection from
        // closing.
        sqlite3_finalize(statement);
        return result;
    }

  private:
    sqlite3* db_ = nullptr;
};

// For tests that hold the file on purpose: waiting out the game's full lock wait would only slow them.
constexpr std::chrono::milliseconds kShortLockWait{200};

// Opens a store that is expected to be in good order: a notice of any kind fails the test. The
// store may still be null, so callers check it before use.
std::unique_ptr<SqliteStore> openQuietly(const std::string& path) {
    std::string notice;
    auto store = SqliteStore::open(path, &notice);
    EXPECT_EQ(notice, "") << path;
    return store;
}

// The names of the moved-aside stores in `dir` (their companions left out), sorted.
std::vector<std::string> badFilesIn(const fs::path& dir) {
    // Eight digits, six digits and, when that name was taken, a further number.
    static const std::regex badName(R"(progress\.db\.bad-\d{8}-\d{6}(-\d+)?)");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // The whole name has to match, so "-wal" and "-shm" companions are left out.
        if (std::regex_match(name, badName)) names.push_back(name);
    }
    // A directory is listed in no particular order.
    std::sort(names.begin(), names.end());
    return names;
}

// -- what is on disk -------------------------------------------------------------------------------

TEST(StoreFile, ValuesSurviveClosingAndReopening) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    {
        // The inner scope closes the store, so the second open below reads from the file and not
        // from a live connection.
        auto store = openQuietly(path);
        ASSERT_NE(store, nullptr);
        store->setInt("route.harbour.best", 95);
        store->setString("player.name", "Mira");
        store->setInt("tickets", 3);
        // The same key changes from number to text: the text replaces the number, and getInt then
        // gives 0.
        store->setString("tickets", "replaced by a text");
    }
    auto store = openQuietly(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("route.harbour.best"), 95);
    EXPECT_EQ(store->getString("player.name"), "Mira");
    EXPECT_EQ(store->getString("tickets"), "replaced by a text");
    EXPECT_EQ(store->getInt("tickets"), 0);
    // The beginning of a key that exists is not itself a key.
    EXPECT_FALSE(store->hasKey("route.harbour"));
}

TEST(StoreFile, CreatesMissingParentFolders) {
    TempDir dir;
    const std::string path = (dir.path() / "data" / "skyport" / "progress.db").string();
    auto store = openQuietly(path);
    ASSERT_NE(store, nullptr);
    store->setInt("depot.unlocked", 1);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(store->path(), path);
}

TEST(StoreFile, KeepsSqliteTypesInWalMode) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    auto store = openQuietly(path);
    ASSERT_NE(store, nullptr);
    store->setInt("coins", 250);
    store->setString("livery", "sunset");
    // The leading zeros show whether the text is kept as written; a column that prefers numbers
    // would turn it into 42.
    store->setString("digits", "0042");

    // A second connection reads while the store is still open, so it sees what was committed and
    // not what the store remembers.
    RawDb raw(path);
    EXPECT_EQ(raw.text("SELECT typeof(value) FROM progress WHERE key = 'coins'"), "integer");
    EXPECT_EQ(raw.text("SELECT typeof(value) FROM progress WHERE key = 'livery'"), "text");
    EXPECT_EQ(raw.text("SELECT value FROM progress WHERE key = 'digits'"), "0042");
    // WAL mode is recorded in the file itself, which is why another connection reports it.
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
}

// -- crashes ---------------------------------------------------------------------------------------

struct DeathCase {
    const char* name;
    // Runs in the child, on a store that was just created.
    std::function<void(ProgressStore&)> write;
    // Must end the process without returning and without running destructors, or the store would
    // be closed in an orderly way.
    std::function<void()> die;
    // Runs in the parent, on the store opened again after the child's death.
    std::function<void(const ProgressStore&)> expect;
};

// Each write has to be in the file by the time the call returns, since nothing gets a chance to
// flush afterwards. SIGKILL cannot be caught, and _exit skips destructors and exit handlers. That
// covers the death of the process; a power cut is not tried here.
TEST(StoreDurability, WrittenValueSurvivesTheProcessDyingRightAfter) {
    const std::vector<DeathCase> cases = {
        {"killed after an integer", [](ProgressStore& s) { s.setInt("route.best", 61); },
         [] { ::raise(SIGKILL); }, [](const ProgressStore& s) { EXPECT_EQ(s.getInt("route.best"), 61); }},
        {"killed after a text replaced an integer",
         [](ProgressStore& s) {
             s.setInt("livery", 1);
             s.setString("livery", "midnight");
         },
         [] { ::raise(SIGKILL); },
         [](const ProgressStore& s) { EXPECT_EQ(s.getString("livery"), "midnight"); }},
        {"left without closing after many writes",
         [](ProgressStore& s) {
             for (int i = 0; i < 200; ++i)
                 s.setInt("stop." + std::to_string(i), i);
         },
         [] { ::_exit(0); },
         [](const ProgressStore& s) {
             for (int i = 0; i < 200; ++i)
                 EXPECT_EQ(s.getInt("stop." + std::to_string(i)), i) << i;
         }},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("progress.db");
        // The child opens the store itself, so no SQLite connection is carried across the process
        // boundary. Its return value becomes the exit code: 10 for a failed open, 11 if the
        // planned death did not happen.
        int status = test::runInChild([&] {
            auto store = SqliteStore::open(path);
            if (!store) return 10;
            c.write(*store);
            c.die();
            return 11; // not reached: the store must not be closed
        });
        // Either way of dying is accepted for each case, but an exit code of 10 or 11 is not.
        bool diedAsPlanned = status != -1 && ((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                                              (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        ASSERT_TRUE(diedAsPlanned) << "child status " << status;
        // The log left behind by the dead process has to be taken in silently: it is no reason for
        // a notice.
        auto store = openQuietly(path);
        ASSERT_NE(store, nullptr);
        c.expect(*store);
    }
}

// -- bad files -------------------------------------------------------------------------------------

// The bytes of a database built by `sql` in a scratch file.
std::string databaseBytes(const TempDir& dir, const std::string& sql) {
    // Built under another name in the same folder and removed again, so the test's own store path
    // stays free.
    const std::string scratch = dir.file("scratch.db");
    {
        RawDb raw(scratch);
        EXPECT_TRUE(raw.exec(sql)) << sql;
    }
    // Read only after the scope above has closed the connection, when the file is complete.
    std::string bytes = test::readBytes(scratch);
    fs::remove(scratch);
    return bytes;
}

// A real store whose table page has been overwritten, as a failing disk might leave it.
std::string damagedStoreBytes(const TempDir& dir) {
    const std::string scratch = dir.file("scratch.db");
    {
        // Closing the last connection at the end of this scope moves the log into the main file,
        // so the bytes read below hold all 300 rows.
        auto store = SqliteStore::open(scratch);
        for (int i = 0; i < 300; ++i)
            store->setString("stop." + std::to_string(i), std::string(200, 'a'));
    }
    std::string bytes = test::readBytes(scratch);
    fs::remove(scratch);
    // SQLite counts pages from 1, so page 2 is the bytes 4096 to 8191. Page 1 with the header
    // stays whole: the file still passes for a database, and the damage shows only when the table
    // is read.
    const size_t pageSize = 4096, tablePage = 2;
    // 300 values of 200 characters make at least 60000 bytes, well over the 12288 asked for here.
    EXPECT_GT(bytes.size(), pageSize * 3);
    std::fill_n(bytes.begin() + pageSize * (tablePage - 1), pageSize, '\xA5');
    return bytes;
}

struct BadFileCase {
    const char* name;
    // Gives the content of the bad file; it may use the folder for scratch work, but must leave
    // nothing behind in it.
    std::function<std::string(const TempDir&)> bytes;
    // A piece of the reason that the notice gives in brackets.
    const char* reason;
};

TEST(StoreBadFile, UnreadableFileIsMovedAsideIntactAndReplaced) {
    const std::vector<BadFileCase> cases = {
        {"plain text",
         [](const TempDir&) {
             std::string text;
             while (text.size() < 10000)
                 text += "best lap 1:42, harbour loop\n";
             return text;
         },
         "file is not a database"},
        {"shorter than a database header", [](const TempDir&) { return std::string("SQLite"); },
         "file is not a database"},
        {"damaged store", damagedStoreBytes, "malformed"},
        {"another program's database",
         [](const TempDir& d) {
             // A sound database that holds no progress table. It must be moved aside and not have
             // a table added to it.
             return databaseBytes(d, "CREATE TABLE timetable (stop TEXT, minute INTEGER);"
                                     "INSERT INTO timetable VALUES ('Pier', 5)");
         },
         "some other database"},
        {"progress table of another shape",
         [](const TempDir& d) {
             return databaseBytes(d, "CREATE TABLE progress (id INTEGER PRIMARY KEY, score REAL)");
         },
         "unexpected shape"},
        {"progress table that would turn texts into numbers",
         [](const TempDir& d) {
             // Only the type of the value column is at fault: with INTEGER affinity SQLite would
             // store the text "0042" as the number 42.
             return databaseBytes(d, "CREATE TABLE progress (key TEXT PRIMARY KEY, value INTEGER)");
         },
         "unexpected shape"},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("progress.db");
        // Kept for the comparison after the move, so it must be made before the store gets to
        // touch the path.
        const std::string original = c.bytes(dir);
        ASSERT_FALSE(original.empty());
        test::writeBytes(path, original);

        std::string notice;
        auto store = SqliteStore::open(path, &notice);
        ASSERT_NE(store, nullptr) << notice;

        std::vector<std::string> moved = badFilesIn(dir.path());
        ASSERT_EQ(moved.size(), 1u) << notice;
        const std::string movedPath = dir.file(moved[0]);
        // Byte for byte: the bad file is moved as it was, with no attempt to repair it in place.
        EXPECT_EQ(test::readBytes(movedPath), original);
        EXPECT_THAT(notice, StartsWith("skyport: the progress store " + path + " could not be read ("));
        EXPECT_THAT(notice, EndsWith("); moved it to " + movedPath + "; starting with empty progress"));
        EXPECT_THAT(notice, HasSubstr(c.reason));
        // SQLite's own messages and the paths must fit into one line of output.
        EXPECT_THAT(notice, Not(HasSubstr("\n")));

        // The damaged store did hold this key, but the lost page leaves none of its rows readable,
        // so the new store starts empty there too.
        EXPECT_FALSE(store->hasKey("stop.0"));
        store->setInt("route.best", 9);
        EXPECT_EQ(store->getInt("route.best"), 9);
        // Closed first, so that the next open shows that the replacement is a sound store on disk:
        // it opens without a notice and moves nothing aside again.
        store.reset();
        store = openQuietly(path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getInt("route.best"), 9);
        EXPECT_EQ(badFilesIn(dir.path()).size(), 1u);
    }
}

TEST(StoreBadFile, KeysOutsideTheDamagedPageAreCarriedOver) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    constexpr int kKeys = 2000;
    // Adding 10000 gives each name five digits, "stop.10000" to "stop.11999", so the order of the
    // texts is the order of the numbers.
    auto keyName = [](int i) { return "stop." + std::to_string(10000 + i); };
    {
        auto store = openQuietly(path);
        ASSERT_NE(store, nullptr);
        // Odd keys hold numbers and even keys texts, so the rescue is checked for both types.
        for (int i = 0; i < kKeys; ++i)
            i % 2 ? store->setInt(keyName(i), i)
                  : store->setString(keyName(i), "visited on the harbour line " + std::to_string(i));
    }
    std::string bytes = test::readBytes(path);
    // The page in the middle of the file is hit, counted from 0: with 16 pages it would be the one
    // at index 8. The first pages, which are needed to find the table at all, stay whole.
    const size_t pageSize = 4096, pages = bytes.size() / pageSize;
    // With too few pages, one broken page would take more than the tenth of the keys allowed for
    // below.
    ASSERT_GE(pages, 16u);
    std::fill_n(bytes.begin() + pageSize * (pages / 2), pageSize, '\xA5');
    test::writeBytes(path, bytes);

    std::string notice;
    auto store = SqliteStore::open(path, &notice);
    ASSERT_NE(store, nullptr) << notice;
    std::vector<std::string> moved = badFilesIn(dir.path());
    ASSERT_EQ(moved.size(), 1u) << notice;
    EXPECT_EQ(test::readBytes(dir.file(moved[0])), bytes);

    int kept = 0;
    for (int i = 0; i < kKeys; ++i) {
        // A lost key is acceptable; one that is present must have its right value and type.
        if (!store->hasKey(keyName(i))) continue;
        ++kept;
        if (i % 2)
            EXPECT_EQ(store->getInt(keyName(i)), i) << keyName(i);
        else
            EXPECT_EQ(store->getString(keyName(i)), "visited on the harbour line " + std::to_string(i))
                << keyName(i);
    }
    // 9/10 of 2000 is 1800, so at least 1801 keys have to survive.
    EXPECT_GT(kept, kKeys * 9 / 10) << "one broken page holds far fewer keys than this";
    EXPECT_LT(kept, kKeys) << "the broken page's keys cannot have been read";
    // The number in the notice must be the number of keys found above, not an estimate.
    EXPECT_THAT(notice, EndsWith("; moved it to " + dir.file(moved[0]) + "; carried over the " +
                                 std::to_string(kept) + " keys that could still be read"));
    EXPECT_THAT(notice, Not(HasSubstr("\n")));
    EXPECT_TRUE(store->setInt("route.best", 5));
    store.reset();
    // Key 1 is "stop.10001", an odd one holding the number 1. Reading it after a reopen shows that
    // the rescued rows were saved in the new file, and openQuietly that the file is sound.
    EXPECT_EQ(openQuietly(path)->getInt(keyName(1)), 1);
}

TEST(StoreBadFile, CompanionFilesMoveWithIt) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    // Not a database, so the store has to be moved aside. The log beside it is made up as well;
    // only its bytes matter.
    test::writeBytes(path, std::string(5000, 'g'));
    const std::string journal(3000, 'w');
    test::writeBytes(path + "-wal", journal);

    auto store = SqliteStore::open(path);
    ASSERT_NE(store, nullptr);
    std::vector<std::string> moved = badFilesIn(dir.path());
    ASSERT_EQ(moved.size(), 1u);
    // The companion takes the moved file's new name plus "-wal", so the two still belong together.
    // Left in place, it would lie where the new store keeps its own log.
    EXPECT_EQ(test::readBytes(dir.file(moved[0]) + "-wal"), journal);
    store->setInt("route.best", 4);
    EXPECT_EQ(store->getInt("route.best"), 4);
}

TEST(StoreBadFile, EarlierBadFileIsNeverOverwritten) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    // Two bad files in quick succession usually get the same time stamp.
    for (const char* bytes : {"first broken file", "second broken file"}) {
        test::writeBytes(path, std::string(bytes) + std::string(100, '.'));
        // The store is a temporary and is closed at the end of this statement, before its files
        // are removed.
        ASSERT_NE(SqliteStore::open(path), nullptr);
        // Clears away the new empty store so that the next bad file can take its place. Removing a
        // companion that does not exist is no error.
        fs::remove(path);
        fs::remove(path + "-wal");
        fs::remove(path + "-shm");
    }
    std::vector<std::string> moved = badFilesIn(dir.path());
    // With an equal time stamp the second file needs a name of its own; overwriting would leave
    // one.
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents = {test::readBytes(dir.file(moved[0])),
                                         test::readBytes(dir.file(moved[1]))};
    // Sorted by content, as the order of the names need not be the order in which the files were
    // moved.
    std::sort(contents.begin(), contents.end());
    EXPECT_THAT(contents[0], StartsWith("first broken file"));
    EXPECT_THAT(contents[1], StartsWith("second broken file"));
}

TEST(StoreBadFile, EmptyFileIsANewStore) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    // SQLite takes a file of no bytes for a new database, so there is nothing to save or to
    // report.
    test::writeBytes(path, "");
    auto store = openQuietly(path);
    ASSERT_NE(store, nullptr);
    store->setString("player.name", "Ode");
    EXPECT_EQ(store->getString("player.name"), "Ode");
    EXPECT_TRUE(badFilesIn(dir.path()).empty());
}

TEST(StoreBadFile, StoreThatCannotBeOpenedIsLeftWhereItIs) {
    TempDir dir;
    const std::string folderInTheWay = dir.file("progress.db");
    // A folder under the store's name cannot be opened as a file. That says nothing about bad
    // content, so it must not be moved aside, and open() gives null with a notice.
    fs::create_directory(folderInTheWay);
    std::string notice;
    EXPECT_EQ(SqliteStore::open(folderInTheWay, &notice), nullptr);
    EXPECT_THAT(notice, HasSubstr(folderInTheWay));
    EXPECT_THAT(notice, HasSubstr("progress will not be saved"));
    EXPECT_TRUE(fs::is_directory(folderInTheWay));
    EXPECT_TRUE(badFilesIn(dir.path()).empty());
}

TEST(StoreBadFile, StoreLockedByAnotherProgramIsNotMistakenForABadOne) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    // The temporary store is closed at the end of the statement, so the only lock left is the one
    // taken below.
    openQuietly(path)->setInt("route.best", 12);
    {
        RawDb holder(path);
        // In WAL mode BEGIN EXCLUSIVE alone still lets others read. The exclusive locking mode,
        // set before the file is first used, shuts out readers too, so that the store cannot even
        // look at the content.
        ASSERT_TRUE(holder.exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE"));
        std::string notice;
        EXPECT_EQ(SqliteStore::open(path, &notice, kShortLockWait), nullptr);
        EXPECT_THAT(notice, HasSubstr("database is locked"));
        EXPECT_THAT(notice, HasSubstr(path));
        // The exclusive locking mode keeps the file locked past the transaction; it is the closing
        // of the connection at the end of this scope that lets go.
        holder.exec("ROLLBACK");
    }
    EXPECT_TRUE(badFilesIn(dir.path()).empty());
    auto store = openQuietly(path);
    ASSERT_NE(store, nullptr);
    // The busy store was neither moved nor replaced: its value is still there once the lock is
    // gone.
    EXPECT_EQ(store->getInt("route.best"), 12);
}

TEST(StoreBadFile, FolderThatCannotBeMadeIsReported) {
    TempDir dir;
    // A plain file stands where the parent folder is needed, so creating the folder fails for root
    // as well.
    test::writeBytes(dir.file("data"), "a file where the folder should be");
    std::string notice;
    EXPECT_EQ(SqliteStore::open(dir.file("data") + "/progress.db", &notice), nullptr);
    EXPECT_THAT(notice, HasSubstr("could not create the folder"));
    EXPECT_EQ(test::readBytes(dir.file("data")), "a file where the folder should be");
}

// -- a store that cannot be written -----------------------------------------------------------------

// Sets the file system's immutable flag on `path` for as long as it lives: the one protection that
// stops root, who ignores permission bits. Not every file system or container allows it.
class ImmutableFlag {
  public:
    // Remembers whether the change worked, so the destructor takes back only what was done here.
    explicit ImmutableFlag(const std::string& path) : path_(path) { set_ = change(true); }
    ~ImmutableFlag() {
        // An immutable file cannot be deleted, not even by root, so the flag has to go before the
        // test folder is removed.
        if (set_) change(false);
    }
    ImmutableFlag(const ImmutableFlag&) = delete;
    ImmutableFlag& operator=(const ImmutableFlag&) = delete;
    bool isSet() const { return set_; }

  private:
    bool change(bool on) {
        // Reading rights are enough for these ioctls, and a folder can be opened in no other mode
        // than this.
        int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Changes one bit and leaves the other flags as they were read. If reading them failed, ok
        // is false and the next line does not write.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // Linux lets only a process with a special capability set this flag, so an ordinary user
        // gets false here.
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    std::string path_;
    bool set_ = false;
};

// Whether a file can still be made in `dir` (root can, whatever its permissions say).
bool canCreateIn(const fs::path& dir) {
    const std::string probe = (dir / "probe").string();
    // O_EXCL makes the call fail if the file is already there, so success means that a new one was
    // created.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

struct ReadOnlyCase {
    const char* name;
    // Makes the store unwritable in the parent; returns a reason to skip when that cannot be done.
    std::function<std::string(const TempDir&, std::unique_ptr<ImmutableFlag>&)> protect;
    // Runs in the child just before it opens the store.
    std::function<void()> inChild;
};

TEST(StoreReadOnly, GoodStoreThatCannotBeWrittenIsReadAndRefusesWrites) {
    const std::vector<ReadOnlyCase> cases = {
        {"folder without write permission",
         [](const TempDir& d, std::unique_ptr<ImmutableFlag>& flag) -> std::string {
             // Reading and entering stay allowed; without the write permission no file can be
             // created, and that includes the companions SQLite wants beside the store.
             fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec);
             if (!canCreateIn(d.path())) return {};
             // The permissions did not stop this user, so they are put back and the flag alone
             // does the protecting.
             fs::permissions(d.path(), fs::perms::owner_all);
             flag = std::make_unique<ImmutableFlag>(d.path().string());
             if (flag->isSet()) return {};
             return "this user may write to any folder and the immutable flag cannot be set here";
         },
         [] {}},
        {"file without write permission",
         [](const TempDir& d, std::unique_ptr<ImmutableFlag>& flag) -> std::string {
             const std::string file = d.file("progress.db");
             fs::permissions(file, fs::perms::owner_read);
             // Asks the system and does not trust the mode bits: root passes this test even on a
             // read-only file.
             if (::access(file.c_str(), W_OK) != 0) return {};
             flag = std::make_unique<ImmutableFlag>(file);
             if (flag->isSet()) return {};
             return "this user may write to any file and the immutable flag cannot be set here";
         },
         [] {}},
        {"full disk", [](const TempDir&, std::unique_ptr<ImmutableFlag>&) { return std::string(); },
         [] {
             // No file may grow from here on, as if the disk were full; this stops root too.
             std::signal(SIGXFSZ, SIG_IGN);
             // With SIGXFSZ ignored, a write past the limit returns an error and does not kill the
             // process. This is done in the child because the limit stays with a process for good
             // unless it is privileged.
             rlimit limit{0, 0};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    // Cases that cannot be set up here are collected, and the others still run.
    std::vector<std::string> skipped;
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("progress.db");
        {
            auto store = openQuietly(path);
            ASSERT_NE(store, nullptr);
            store->setInt("route.best", 41);
            store->setString("player.name", "Ines");
        }
        std::unique_ptr<ImmutableFlag> flag;
        // An empty reason means that the store is protected and the case can go on.
        if (std::string why = c.protect(dir, flag); !why.empty()) {
            // Puts the folder's rights back before leaving the case, so that it can be removed.
            fs::permissions(dir.path(), fs::perms::owner_all);
            skipped.push_back(std::string(c.name) + ": " + why);
            continue;
        }
        // The child's notice and stderr come back through a pipe: it may not be able to write a file.
        int out[2];
        // Made before the child starts, so that both processes hold the two ends.
        ASSERT_EQ(::pipe(out), 0);
        int status = test::runInChild([&] {
            ::close(out[0]);
            ::dup2(out[1], STDERR_FILENO);
            c.inChild();
            std::string notice;
            auto store = SqliteStore::open(path, &notice);
            // Printed before the writes are tried, which puts the notice ahead of the lines about
            // refused writes.
            std::fprintf(stderr, "%s\n", notice.c_str());
            if (!store) return 10;
            // The codes from 10 to 15 tell which step failed: no store, not read-only, values not
            // readable, a number accepted, a text accepted, or a refused write visible to reads.
            if (!store->readOnly()) return 11;
            if (store->getInt("route.best") != 41 || store->getString("player.name") != "Ines") return 12;
            if (store->setInt("route.best", 42)) return 13;
            if (store->setString("livery", "dawn")) return 14;
            if (store->getInt("route.best") != 41 || store->hasKey("livery")) return 15;
            return 0;
        });
        ::close(out[1]);
        std::string said;
        char chunk[4096];
        // The child has ended and the parent's writing end is closed, so read() returns 0 after
        // the buffered output. With that end still open the loop would wait for ever.
        for (ssize_t got; (got = ::read(out[0], chunk, sizeof chunk)) > 0;)
            said.append(chunk, static_cast<size_t>(got));
        ::close(out[0]);
        // The flag goes first, because the permissions of an immutable file cannot be changed. All
        // of this comes before the checks, so that a failed ASSERT still leaves a folder that can
        // be removed.
        flag.reset();
        fs::permissions(dir.path(), fs::perms::owner_all);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        // The first line is the notice; what follows are the messages about the refused writes.
        const std::string notice = said.substr(0, said.find('\n'));
        ASSERT_TRUE(test::exitedCleanly(status)) << "child status " << status << ", notice: " << notice;
        EXPECT_THAT(notice, StartsWith("skyport: the progress store " + path + " can only be read"));
        EXPECT_THAT(notice, HasSubstr("progress will not be saved"));
        EXPECT_THAT(said, HasSubstr("'route.best'"));
        EXPECT_THAT(said, HasSubstr("'livery'"));

        // With the protection lifted the same file opens without a notice and still holds the old
        // value.
        auto store = openQuietly(path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getInt("route.best"), 41);
        EXPECT_TRUE(badFilesIn(dir.path()).empty());
    }
    // Comes last, so checks of the cases that did run have been made; the test is then marked as
    // skipped with the reasons.
    if (!skipped.empty()) GTEST_SKIP() << testing::PrintToString(skipped);
}

// -- a second running copy -------------------------------------------------------------------------

TEST(StoreSharing, TwoStoresInOneProcessSeeEachOthersWrites) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    auto first = openQuietly(path);
    auto second = openQuietly(path);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        first->setInt("first." + n, i);
        second->setString("second." + n, "s" + n);
        // Each store reads the other's write at once, so neither may answer from values it
        // remembered earlier.
        EXPECT_EQ(second->getInt("first." + n), i);
        EXPECT_EQ(first->getString("second." + n), "s" + n);
    }
    first->setInt("shared", 1);
    second->setString("shared", "two");
    // The later write wins across both connections, type included, so the number written first
    // reads as 0.
    EXPECT_EQ(first->getString("shared"), "two");
    EXPECT_EQ(first->getInt("shared"), 0);

    EXPECT_EQ(RawDb(path).text("PRAGMA integrity_check"), "ok");
}

// Runs each body in its own child process, all let go at the same moment, and returns their statuses.
std::vector<int> runTogether(const std::vector<std::function<int()>>& bodies) {
    // A pipe serves as the starting gate: nothing is written to it, and its closing is the signal.
    int gate[2];
    // Still one status for each body, so callers may index the result by body.
    if (::pipe(gate) != 0) return std::vector<int>(bodies.size(), -1);
    std::vector<pid_t> children;
    for (const auto& body : bodies) {
        children.push_back(test::startChild([&] {
            ::close(gate[1]);
            // The child has closed its own copy of the writing end above. If it kept that, the
            // pipe would stay open through the child itself and the read would not end.
            char ignored;
            (void)::read(gate[0], &ignored, 1); // returns once the parent closes its end
            return body();
        }));
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<int> statuses;
    // Waits in the order of starting, so statuses[i] belongs to bodies[i] whichever child ends
    // first.
    for (pid_t child : children)
        statuses.push_back(test::waitForChild(child));
    return statuses;
}

// A child's open, with the notice on stderr when it fails.
std::unique_ptr<SqliteStore> openInChild(const std::string& path) {
    std::string notice;
    auto store = SqliteStore::open(path, &notice);
    if (!store) std::fprintf(stderr, "%s\n", notice.c_str());
    return store;
}

TEST(StoreSharing, TwoCopiesStartingOnANewStoreBothGetIt) {
    // The two copies race to create the file and its table; a lost race shows only now and then.
    for (int round = 0; round < 50; ++round) {
        TempDir dir;
        const std::string path = dir.file("progress.db");
        auto copy = [&](int id) -> std::function<int()> {
            // The id is copied because the parameter is gone when copy() returns; the path may be
            // a reference since it outlives the children.
            return [&path, id] {
                auto store = openInChild(path);
                if (!store) return 10;
                store->setInt("copy" + std::to_string(id), id);
                return 0;
            };
        };
        for (int status : runTogether({copy(1), copy(2)}))
            ASSERT_TRUE(test::exitedCleanly(status)) << round;
        auto store = openQuietly(path);
        ASSERT_NE(store, nullptr);
        // Both keys in one file show that neither copy replaced or moved aside the file that the
        // other had just made.
        EXPECT_EQ(store->getInt("copy1"), 1);
        EXPECT_EQ(store->getInt("copy2"), 2);
    }
}

TEST(StoreSharing, TwoProcessesWritingAtOnceLoseNothing) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    constexpr int kWrites = 100;
    auto writer = [&](int id) -> std::function<int()> {
        return [&path, id] {
            auto store = openInChild(path);
            if (!store) return 10;
            const std::string mine = "copy" + std::to_string(id) + ".";
            for (int i = 0; i < kWrites; ++i) {
                // Copy 1 writes 1000 to 1099 and copy 2 writes 2000 to 2099, so a value that ended
                // up under the wrong key would be noticed.
                store->setInt(mine + std::to_string(i), id * 1000 + i);
                // No other process writes this key, so it must read back exactly.
                if (store->getInt(mine + std::to_string(i)) != id * 1000 + i) return 11;
                store->setString("shared", mine);
                std::string shared = store->getString("shared");
                // Either copy may have written last, but the text has to be one of the two in
                // full.
                if (shared != "copy1." && shared != "copy2.") return 12;
            }
            return 0;
        };
    };
    for (int status : runTogether({writer(1), writer(2)}))
        EXPECT_TRUE(test::exitedCleanly(status)) << "child status " << status;

    auto store = openQuietly(path);
    ASSERT_NE(store, nullptr);
    for (int id : {1, 2})
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(store->getInt("copy" + std::to_string(id) + "." + std::to_string(i)), id * 1000 + i);
    EXPECT_EQ(RawDb(path).text("PRAGMA integrity_check"), "ok");
}

// Four copies starting at once on a store that does not exist yet, each saving its own keys over and
// over: every copy gets the store, and every write that said it was saved is there afterwards.
TEST(StoreSharing, FourCopiesStartingOnANewStoreKeepEveryAcknowledgedWrite) {
    constexpr int kCopies = 4, kRounds = 4, kKeys = 20, kWrites = 1500;
    // Summed over all rounds and checked at the end, so one bad round does not hide the figures of
    // the others.
    int failedOpens = 0, lostWrites = 0, refusedWrites = 0;
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        const std::string path = dir.file("progress.db");
        auto copy = [&](int id) -> std::function<int()> {
            return [&dir, &path, id] {
                auto store = openInChild(path);
                if (!store) return 10;
                // The last value each key was acknowledged with; 0 for a key never saved.
                std::vector<int> saved(kKeys, 0);
                int refused = 0;
                // Starts at 1 to keep 0 free for "never saved". 1500 writes over 20 keys are 75
                // each; if all succeed, key 0 ends with 1500 and key 19 with 1499.
                for (int i = 1; i <= kWrites; ++i) {
                    const int key = i % kKeys;
                    if (store->setInt("copy" + std::to_string(id) + "." + std::to_string(key), i))
                        saved[key] = i;
                    else
                        ++refused;
                }
                // An exit code has no room for 20 values, so the child leaves its record in a file
                // of its own: one line for each key, then the number of refusals.
                std::FILE* out = std::fopen(dir.file("saved" + std::to_string(id)).c_str(), "w");
                if (!out) return 11;
                for (int value : saved)
                    std::fprintf(out, "%d\n", value);
                std::fprintf(out, "%d\n", refused);
                // The buffered lines may reach the disk only on closing, so a failure here would
                // mean an incomplete record.
                return std::fclose(out) == 0 ? 0 : 12;
            };
        };
        std::vector<std::function<int()>> copies;
        for (int id = 0; id < kCopies; ++id)
            copies.push_back(copy(id));
        std::vector<int> statuses = runTogether(copies);

        auto store = openQuietly(path);
        ASSERT_NE(store, nullptr);
        for (int id = 0; id < kCopies; ++id) {
            // A copy that did not end cleanly may have left no record, so it is counted and its
            // keys are not compared.
            if (!test::exitedCleanly(statuses[id])) {
                ++failedOpens;
                continue;
            }
            std::FILE* in = std::fopen(dir.file("saved" + std::to_string(id)).c_str(), "r");
            ASSERT_NE(in, nullptr);
            for (int key = 0; key < kKeys; ++key) {
                int value = -1;
                ASSERT_EQ(std::fscanf(in, "%d", &value), 1);
                const std::string name = "copy" + std::to_string(id) + "." + std::to_string(key);
                // Only this copy wrote the key, so the stored value must be the last acknowledged
                // one. An older value means that a write reported as saved was lost.
                if (value != 0 && store->getInt(name) != value) ++lostWrites;
            }
            int refused = 0;
            ASSERT_EQ(std::fscanf(in, "%d", &refused), 1);
            refusedWrites += refused;
            std::fclose(in);
        }
        EXPECT_EQ(RawDb(path).text("PRAGMA integrity_check"), "ok");
    }
    // 4 rounds of 4 copies make 16, which gives 320 keys and 24000 writes for the messages below.
    const int copiesStarted = kRounds * kCopies;
    EXPECT_EQ(failedOpens, 0) << "of " << copiesStarted << " copies";
    EXPECT_EQ(lostWrites, 0) << "acknowledged keys lost, of " << copiesStarted * kKeys;
    EXPECT_EQ(refusedWrites, 0) << "writes gave up waiting, of " << copiesStarted * kWrites;
    std::printf("[ measured ] %d copies: %d opens failed, %d acknowledged keys lost, %d writes refused\n",
                copiesStarted, failedOpens, lostWrites, refusedWrites);
}

// -- failing writes --------------------------------------------------------------------------------

TEST(StoreWriteFailure, LockHeldTooLongIsReportedAndTheOldValueKept) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    // The short wait applies to the write below as well, so the test gives up after 200 ms.
    auto store = SqliteStore::open(path, nullptr, kShortLockWait);
    ASSERT_NE(store, nullptr);
    store->setInt("route.best", 3);

    RawDb other(path);
    // Takes the write lock at once and holds it without changing anything; in WAL mode readers are
    // not held up.
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    testing::internal::CaptureStderr();
    store->setInt("route.best", 7);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->getInt("route.best"), 3) << "reads go on while another copy writes";
    other.exec("ROLLBACK");

    EXPECT_THAT(said, HasSubstr("'route.best'"));
    EXPECT_THAT(said, HasSubstr("database is locked"));
    // One refused write makes one line of output.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The refusal does not spoil the connection: the next write succeeds as soon as the lock is
    // gone.
    store->setInt("route.best", 8);
    EXPECT_EQ(store->getInt("route.best"), 8);
}

// The game's frames write with no wait: a held store refuses at once and the game keeps the value.
// Between frames a write may wait, and gets in once the other program lets go.
TEST(StoreWriteFailure, AHeldStoreRefusesAWriteThatMayNotWaitAndTakesOneThatMay) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    auto store = openQuietly(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->writeWait(), kStoreLockWait) << "opened, a store's writes wait as its opening did";
    store->setInt("route.best", 3);

    // The 300 ms are the time it holds on after letGo(). The store's normal wait has to be longer
    // than that for the last write to get in.
    test::LockHolder other(path, std::chrono::milliseconds(300));
    ASSERT_TRUE(other.holding());
    // From here a locked file is refused at once and not waited for.
    store->setWriteWait(std::chrono::milliseconds(0));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store->setInt("route.best", 7));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr("'route.best'"));
    EXPECT_THAT(said, HasSubstr("database is locked"));
    EXPECT_EQ(store->getInt("route.best"), 3) << "reads go on while another program holds the lock";

    other.letGo(); // it holds on a little longer: the next write finds the file still held
    store->setWriteWait(kStoreLockWait);
    EXPECT_TRUE(store->setInt("route.best", 8));
    EXPECT_TRUE(other.finish());
    // Read through another connection, so the 8 is known to be in the file and not just in the
    // store's own view.
    EXPECT_EQ(RawDb(path).text("SELECT value FROM progress WHERE key = 'route.best'"), "8");
}

TEST(StoreWriteFailure, FullDiskIsReportedAndTheStoreGoesOn) {
    TempDir dir;
    const std::string path = dir.file("progress.db");
    const std::string errors = dir.file("stderr.txt");
    int status = test::runInChild([&] {
        auto store = SqliteStore::open(path);
        if (!store) return 10;
        // Saved before the limit is set, to show that a failed write does no harm to what is
        // already there.
        store->setInt("kept", 1);
        // Opened after the store, so the file receives only what is said from here on. The limit
        // applies to each file by itself, and this one stays far below it.
        int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(errorFile, STDERR_FILENO);
        // Files may not grow past 512 KiB from here on, as if the disk were full.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{512 * 1024, 512 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        // 2 << 20 is 2097152 characters, four times the limit of 524288, so the value cannot fit
        // in whichever file it is written to.
        store->setString("replay.ghost", std::string(2 << 20, 'r'));
        if (store->hasKey("replay.ghost")) return 12;
        if (store->getInt("kept") != 1) return 13;
        // A small write must still find room: the failed one may not leave the store's files
        // filled up to the limit or the connection stuck in a transaction.
        store->setInt("after", 2);
        return store->getInt("after") == 2 ? 0 : 14;
    });
    ASSERT_NE(status, -1);
    // Checked apart from the exit code, so that a child killed by a signal is not taken for one
    // that returned a failing step.
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string said = test::readBytes(errors);
    EXPECT_THAT(said, HasSubstr("'replay.ghost'"));
    // Only the large value is reported; the small write after it succeeded and added no line.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The parent was not limited, so this shows what the child really left on disk.
    auto store = openQuietly(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("kept"), 1);
    EXPECT_EQ(store->getInt("after"), 2);
    EXPECT_EQ(RawDb(path).text("PRAGMA integrity_check"), "ok");
}

} // namespace
} // namespace sky
