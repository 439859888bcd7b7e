// What every ProgressStore promises, checked on the file store and on the memory store that stands in
// for it in other layers' tests, so the two cannot drift apart.
#include "engine/store/MemoryStore.h"
#include "engine/store/RetryingStore.h"
#include "engine/store/SqliteStore.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace sky {
namespace {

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

struct MakerNames {
    template <typename T> static std::string GetName(int) {
        if (std::is_same_v<T, SqliteMaker>) return "Sqlite";
        return std::is_same_v<T, MemoryMaker> ? "Memory" : "Retrying";
    }
};

template <typename Maker> class StoreContract : public testing::Test {
  protected:
    void SetUp() override {
        store_ = maker_.make();
        ASSERT_NE(store_, nullptr);
    }

    Maker maker_;
    std::unique_ptr<ProgressStore> store_;
};

using Makers = testing::Types<SqliteMaker, MemoryMaker, RetryingMaker>;
TYPED_TEST_SUITE(StoreContract, Makers, MakerNames);

TYPED_TEST(StoreContract, AbsentKeysReadAsZeroAndEmpty) {
    ProgressStore& store = *this->store_;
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
    const std::vector<int64_t> values = {
        0, 1, -1, int64_t{1} << 40, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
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
    store.setString("player.motto", std::string_view());
    EXPECT_TRUE(store.hasKey("player.motto"));
    EXPECT_EQ(store.getString("player.motto"), "");
    store.setInt(std::string_view(), 3);
    EXPECT_EQ(store.getInt(""), 3);
}

TYPED_TEST(StoreContract, WritingTheOtherTypeReplacesTheValue) {
    ProgressStore& store = *this->store_;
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
    store.setString("looks.like.number", "42");
    store.setInt("number", 42);
    EXPECT_EQ(store.getInt("looks.like.number"), 0);
    EXPECT_EQ(store.getString("looks.like.number"), "42");
    EXPECT_EQ(store.getString("number"), "");
    EXPECT_EQ(store.getInt("number"), 42);
}

} // namespace
} // namespace sky
