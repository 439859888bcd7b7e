// What every ProgressStore promises, checked on the file store and on the memory store that stands in
// for it in other layers' tests, so the two cannot drift apart.
#include "engine/store/MemoryStore.h"
#include "engine/store/RetryingStore.h"
#include "engine/store/SqliteStore.h"
#include "engine/store/StringStorageStore.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace sky {
namespace {

// Runs one typed fixture over four store makers: gtest instantiates each StoreContract test for
// every maker, SetUp asks the maker for a store, and the test body reaches it through the
// ProgressStore interface alone. A maker also owns whatever its store stands on, such as a temp
// folder or a map of texts, so it has to outlive that store. The plain test at the end goes below
// the interface and plants raw entries for StringStorageStore, then checks refused writes and a
// second store on the same storage.
struct SqliteMaker {
    test::TempDir dir;
    std::unique_ptr<ProgressStore> make() { return SqliteStore::open(dir.file("progress.db")); }
};

struct MemoryMaker {
    std::unique_ptr<ProgressStore> make() { return std::make_unique<MemoryStore>(); }
};

// The wrapper the game saves through must keep every promise of the store it wraps.
struct RetryingMaker {
    std::unique_ptr<ProgressStore> make() {
        return std::make_unique<RetryingStore>(std::make_unique<MemoryStore>(), nullptr);
    }
};

// A browser's localStorage, as far as the store sees it: texts by name, in memory here.
struct FakeStringStorage : StringStorage {
    // The transparent comparator lets get() look up a string_view without building a std::string
    // first.
    std::map<std::string, std::string, std::less<>> entries;
    // While true, set() returns false before it touches the map, so the old entry survives.
    bool refuse = false;
    std::optional<std::string> get(std::string_view name) const override {
        auto it = entries.find(name);
        return it == entries.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool set(std::string_view name, std::string_view value) override {
        if (refuse) return false;
        entries.insert_or_assign(std::string(name), std::string(value));
        return true;
    }
};

struct StringStorageMaker {
    FakeStringStorage storage;
    std::unique_ptr<ProgressStore> make() { return std::make_unique<StringStorageStore>(storage); }
};

struct MakerNames {
    // Any type not matched here is reported as Retrying, so a maker added to Makers needs a branch
    // of its own.
    template <typename T> static std::string GetName(int) {
        if (std::is_same_v<T, SqliteMaker>) return "Sqlite";
        if (std::is_same_v<T, StringStorageMaker>) return "StringStorage";
        return std::is_same_v<T, MemoryMaker> ? "Memory" : "Retrying";
    }
};

template <typename Maker> class StoreContract : public testing::Test {
  protected:
    void SetUp() override {
        store_ = maker_.make();
        // A fatal failure in SetUp makes gtest skip the test body, which is why the bodies
        // dereference store_ without a check.
        ASSERT_NE(store_, nullptr);
    }

    // Declared before store_ because members are destroyed in reverse order: the store goes first,
    // then the folder or string storage beneath it.
    Maker maker_;
    std::unique_ptr<ProgressStore> store_;
};

using Makers = testing::Types<SqliteMaker, MemoryMaker, RetryingMaker, StringStorageMaker>;
TYPED_TEST_SUITE(StoreContract, Makers, MakerNames);

TYPED_TEST(StoreContract, AbsentKeysReadAsZeroAndEmpty) {
    ProgressStore& store = *this->store_;
    // One real entry has to exist, or a store that matched by prefix or ignored case would still
    // pass; with it, such a store would answer 120 below.
    store.setInt("route.harbour.best", 120);
    // Neighbouring keys (prefixes, extensions, other case) are different keys.
    for (const char* key : {"route.harbour", "route.harbour.best.time", "Route.Harbour.Best", "", "never"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.hasKey(key));
        EXPECT_EQ(store.getInt(key), 0);
        EXPECT_EQ(store.getString(key), "");
    }
}

TYPED_TEST(StoreContract, IntegersReadBackExactly) {
    ProgressStore& store = *this->store_;
    // Two to the 40th does not fit in 32 bits, and the two limits catch a store that loses the
    // sign or the last digits.
    const std::vector<int64_t> values = {
        0, 1, -1, int64_t{1} << 40, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    // All values are written before the first is read, so keys that overwrite each other show up.
    for (size_t i = 0; i < values.size(); ++i)
        store.setInt("int." + std::to_string(i), values[i]);
    for (size_t i = 0; i < values.size(); ++i) {
        std::string key = "int." + std::to_string(i);
        EXPECT_TRUE(store.hasKey(key)) << key;
        EXPECT_EQ(store.getInt(key), values[i]) << key;
    }
    store.setInt("int.0", 77);
    EXPECT_EQ(store.getInt("int.0"), 77);
    EXPECT_EQ(store.getInt("int.1"), 1);
}

TYPED_TEST(StoreContract, TextsReadBackExactly) {
    ProgressStore& store = *this->store_;
    // The explicit length of 12 (6 + 1 + 5) keeps the NUL inside the text; a store that treated it
    // as a C string would return just "before".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"name.plain", "Harbour Loop"},
        {"name.unicode", "Höhenstraße — 空港 — 🚌"},
        {"name.empty", ""},
        {"name.nul", std::string("before\0after", 12)},
        {"name.long", std::string(100000, 'x')},
        {"ключ.unicode", "key in another script"},
        {"", "the empty key is a key too"},
    };
    for (const auto& [key, value] : cases)
        store.setString(key, value);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(store.hasKey(key));
        EXPECT_EQ(store.getString(key), value);
    }
}

TYPED_TEST(StoreContract, EmptyViewWithoutDataIsAnEmptyText) {
    ProgressStore& store = *this->store_;
    // A default string_view has a null data() as well as size 0, and SQLite binds a null text
    // pointer as NULL, not as an empty text.
    store.setString("player.motto", std::string_view());
    EXPECT_TRUE(store.hasKey("player.motto"));
    EXPECT_EQ(store.getString("player.motto"), "");
    // The same holds for keys: a view without data and "" must name one entry.
    store.setInt(std::string_view(), 3);
    EXPECT_EQ(store.getInt(""), 3);
}

TYPED_TEST(StoreContract, WritingTheOtherTypeReplacesTheValue) {
    ProgressStore& store = *this->store_;
    // A key holds one value of one type, so after the text is written the old 5 must read as 0,
    // not linger beside it.
    store.setInt("slot", 5);
    store.setString("slot", "five");
    EXPECT_TRUE(store.hasKey("slot"));
    EXPECT_EQ(store.getInt("slot"), 0);
    EXPECT_EQ(store.getString("slot"), "five");

    store.setInt("slot", 6);
    EXPECT_EQ(store.getString("slot"), "");
    EXPECT_EQ(store.getInt("slot"), 6);
}

TYPED_TEST(StoreContract, ValuesKeepTheTypeTheyWereWrittenWith) {
    ProgressStore& store = *this->store_;
    // No conversion in either direction: digits stored as text read as 0 through getInt, and a
    // stored number reads as an empty text.
    store.setString("looks.like.number", "42");
    store.setInt("number", 42);
    EXPECT_EQ(store.getInt("looks.like.number"), 0);
    EXPECT_EQ(store.getString("looks.like.number"), "42");
    EXPECT_EQ(store.getString("number"), "");
    EXPECT_EQ(store.getInt("number"), 42);
}

// What the page's storage holds is the player's to edit and other pages' to share: only well-formed
// entries under the game's own prefix count, a refused write says so and keeps the old value, and a
// second store on the same storage (the page reloaded) reads what the first wrote.
TEST(StringStorageStore, ForeignEntriesCountAsAbsentAndARefusedWriteKeepsTheOldValue) {
    FakeStringStorage storage;
    // An entry is the prefix, the key, then a type tag and a colon. In turn these have no prefix,
    // an unknown tag, no digits, letters after the digits, a number of 20 digits where int64_t
    // ends at 19, and no colon; the last is valid.
    storage.entries = {{"CurrentLevel", "i:9"},
                       {"skyport/Bad", "x:1"},
                       {"skyport/Half", "i:"},
                       {"skyport/Junk", "i:12abc"},
                       {"skyport/Big", "i:99999999999999999999"},
                       {"skyport/Short", "s"},
                       {"skyport/Ok", "s:a:b"}};
    StringStorageStore store(storage);
    for (const char* key : {"CurrentLevel", "Bad", "Half", "Junk", "Big", "Short"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.hasKey(key));
        EXPECT_EQ(store.getInt(key), 0);
    }
    EXPECT_EQ(store.getString("Ok"), "a:b") << "only the first colon tags";
    ASSERT_TRUE(store.setInt("Bad", 3));
    EXPECT_EQ(store.getInt("Bad"), 3) << "a foreign entry is replaced by the next write";
    EXPECT_EQ(storage.entries["CurrentLevel"], "i:9") << "names outside the prefix are never touched";

    // The store works on this same object, so the switch takes effect without reopening it.
    storage.refuse = true;
    EXPECT_FALSE(store.setInt("Bad", 4));
    EXPECT_FALSE(store.setString("Ok", "c"));
    EXPECT_EQ(store.getInt("Bad"), 3);
    EXPECT_EQ(store.getString("Ok"), "a:b");

    storage.refuse = false;
    ASSERT_TRUE(store.setString("FailedReason", "TIME UP..."));
    // Built over the same map, so it can only find these values if the first store really wrote
    // them through.
    StringStorageStore reloaded(storage);
    EXPECT_EQ(reloaded.getString("FailedReason"), "TIME UP...");
    EXPECT_EQ(reloaded.getInt("Bad"), 3);
}

} // namespace
} // namespace sky
