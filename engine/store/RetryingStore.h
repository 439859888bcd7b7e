#pragma once
#include "engine/store/ProgressStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace sky {

// Stands in front of the game's store so that progress is never silently dropped: a write the store
// refuses (locked, read-only, full disk) is kept in memory, reads see it, and it is written again on
// the next write and on every retry(). The log hears once when saving starts failing and once when
// the kept writes finally reached the store. Writes and retries wait for a held store as long as the
// store's write wait says: inside a frame the game sets none, so a refusal costs no time.
class RetryingStore final : public ProgressStore {
  public:
    using Report = std::function<void(std::string_view line)>;

    RetryingStore(std::unique_ptr<ProgressStore> inner, Report report);

    bool hasKey(std::string_view key) const override;
    int64_t getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    // Return what the store answered; the value is kept either way.
    bool setInt(std::string_view key, int64_t value) override;
    bool setString(std::string_view key, std::string_view value) override;
    void setWriteWait(std::chrono::milliseconds wait) override { inner_->setWriteWait(wait); }
    std::chrono::milliseconds writeWait() const override { return inner_->writeWait(); }

    // Writes the kept values again, stopping at the first the store still refuses (each refusal may
    // have used up the write wait). True when nothing is left unsaved.
    bool retry();
    bool hasUnsaved() const { return !unsaved_.empty(); }

  private:
    using Value = std::variant<int64_t, std::string>;

    bool write(std::string_view key, Value value);
    bool writeThrough(const std::string& key, const Value& value);
    void noteFailure(std::string_view key);
    void noteProgress();

    std::unique_ptr<ProgressStore> inner_;
    Report report_;
    std::map<std::string, Value, std::less<>> unsaved_;
    bool failing_ = false; // the failure was reported and the kept writes have not all reached the store
};

} // namespace sky
