// The store wrapper the game saves through: refused writes are kept, seen by reads, tried again, and
// reported once per run of failures.
#include "engine/store/RetryingStore.h"
#include "engine/store/MemoryStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sky {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A memory store that refuses every write while `refusing` is set, counting the writes it was asked for.
class RefusingStore final : public ProgressStore {
  public:
    bool refusing = false;
    // Counts refused writes as well as accepted ones; a test may set it back to 0 to count from
    // there.
    int writesAsked = 0;

    bool hasKey(std::string_view key) const override { return kept_.hasKey(key); }
    int64_t getInt(std::string_view key) const override { return kept_.getInt(key); }
    std::string getString(std::string_view key) const override { return kept_.getString(key); }
    bool setInt(std::string_view key, int64_t value) override {
        ++writesAsked;
        // While refusing, the memory store is not touched, so a key keeps the value it had before
        // the refused write.
        return !refusing && kept_.setInt(key, value);
    }
    bool setString(std::string_view key, std::string_view value) override {
        ++writesAsked;
        return !refusing && kept_.setString(key, value);
    }

  private:
    MemoryStore kept_;
};

class RetryingStoreTest : public testing::Test {
  protected:
    RetryingStoreTest() {
        auto inner = std::make_unique<RefusingStore>();
        // Taken before the move below: the wrapper owns the inner store, and this plain pointer
        // stays good only as long as store_ does.
        inner_ = inner.get();
        // The reporter is handed a view, so each line is copied into log_ as a string of its own.
        store_ = std::make_unique<RetryingStore>(std::move(inner),
                                                 [this](std::string_view line) { log_.emplace_back(line); });
    }

    RefusingStore* inner_;
    std::unique_ptr<RetryingStore> store_;
    std::vector<std::string> log_;
};

TEST_F(RetryingStoreTest, RefusedWritesAreKeptSeenAndSavedByTheNextWrite) {
    // Saved before the refusals begin, so the inner store holds a 10 that the kept values can be
    // told apart from.
    store_->setInt("route.best", 10);
    inner_->refusing = true;
    EXPECT_FALSE(store_->setInt("route.best", 12));
    EXPECT_FALSE(store_->setString("player.name", "Ines"));
    // Replaces the kept 12 under the same key; of several refused writes to one key only the last
    // counts.
    EXPECT_FALSE(store_->setString("route.best", "a text now"));

    EXPECT_TRUE(store_->hasUnsaved());
    EXPECT_TRUE(store_->hasKey("player.name"));
    EXPECT_EQ(store_->getString("player.name"), "Ines");
    EXPECT_EQ(store_->getString("route.best"), "a text now");
    // The newest value is a text, so reading it as a number gives 0, not the kept 12 or the saved
    // 10.
    EXPECT_EQ(store_->getInt("route.best"), 0);
    EXPECT_FALSE(inner_->hasKey("player.name"));
    EXPECT_EQ(inner_->getInt("route.best"), 10);
    ASSERT_EQ(log_.size(), 1u) << "one line for the whole run of failures";
    EXPECT_THAT(log_[0], HasSubstr("progress could not be saved ("));
    EXPECT_THAT(log_[0], HasSubstr("'route.best'"));
    EXPECT_THAT(log_[0], HasSubstr("); keeping it and trying again"));

    inner_->refusing = false;
    // A write to an unrelated key is enough to bring the kept ones along: both reach the inner
    // store with it.
    EXPECT_TRUE(store_->setInt("coins", 3));
    EXPECT_FALSE(store_->hasUnsaved());
    EXPECT_EQ(inner_->getString("player.name"), "Ines");
    EXPECT_EQ(inner_->getString("route.best"), "a text now");
    EXPECT_EQ(inner_->getInt("coins"), 3);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_THAT(log_[1], HasSubstr("saved again"));
}

TEST_F(RetryingStoreTest, RetrySavesKeptWritesAndEachRunOfFailuresIsReportedOnce) {
    EXPECT_TRUE(store_->retry()) << "nothing kept, nothing to do";
    EXPECT_TRUE(log_.empty());

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        inner_->refusing = true;
        EXPECT_FALSE(store_->setInt("stop." + std::to_string(run), run));
        EXPECT_FALSE(store_->retry());
        EXPECT_FALSE(store_->retry());
        // Three refusals add one line. Run 1 stands at 1 line here and at 2 after the recovery,
        // run 2 at 3 and then 4.
        EXPECT_EQ(log_.size(), 2u * run - 1);
        inner_->refusing = false;
        EXPECT_TRUE(store_->retry());
        // With nothing kept any more, this succeeds without adding a second "saved again" line.
        EXPECT_TRUE(store_->retry());
        EXPECT_EQ(inner_->getInt("stop." + std::to_string(run)), run);
        EXPECT_EQ(log_.size(), 2u * run);
    }
    EXPECT_THAT(log_[2], HasSubstr("could not be saved"));
    EXPECT_THAT(log_[3], HasSubstr("saved again"));
}

TEST_F(RetryingStoreTest, ALaterSavedValueReplacesTheKeptOne) {
    inner_->refusing = true;
    store_->setInt("route.best", 5);
    inner_->refusing = false;
    EXPECT_TRUE(store_->setInt("route.best", 6));
    EXPECT_FALSE(store_->hasUnsaved());
    // Had the 5 stayed among the kept writes, this retry would put it back over the 6.
    EXPECT_TRUE(store_->retry());
    EXPECT_EQ(inner_->getInt("route.best"), 6);
    EXPECT_THAT(log_, ElementsAre(HasSubstr("could not be saved"), HasSubstr("saved again")));
}

TEST_F(RetryingStoreTest, AStoreStillRefusingIsAskedOnceAndNotForEveryKeptWrite) {
    inner_->refusing = true;
    for (int i = 0; i < 20; ++i)
        store_->setInt("stop." + std::to_string(i), i);
    // The 20 refused writes above were counted too; from here on only the retries matter.
    inner_->writesAsked = 0;
    EXPECT_FALSE(store_->retry());
    // The first refusal ends the retry, so a held or full store costs one attempt and not 20.
    EXPECT_EQ(inner_->writesAsked, 1);
    EXPECT_FALSE(store_->setInt("coins", 1));
    // A new write while others are kept also costs just one attempt, and all 20 kept values stay
    // readable.
    EXPECT_EQ(inner_->writesAsked, 2);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(store_->getInt("stop." + std::to_string(i)), i);
}

} // namespace
} // namespace sky
