#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/ProgressStore.h"

namespace sky {

// A platform's own storage of texts by name, written through at once (a browser's localStorage).
class StringStorage {
  public:
    virtual ~StringStorage() = default;
    virtual std::optional<std::string> get(std::string_view name) const = 0;
    // False when the storage refused (full, or switched off by the user).
    virtual bool set(std::string_view name, std::string_view value) = 0;
};

// The progress keys in a StringStorage, one entry a key under `prefix`, the value tagged with its type:
// "i:42" or "s:TIME UP...". An entry that is not one of ours (edited by hand, written by something else)
// counts as absent and is replaced by the next write. Every write is in the storage when it returns.
class StringStorageStore final : public ProgressStore {
  public:
    explicit StringStorageStore(StringStorage& storage, std::string prefix = "skyport/");

    bool hasKey(std::string_view key) const override;
    int64_t getInt(std::string_view key) const override;
    bool setInt(std::string_view key, int64_t value) override;
    std::string getString(std::string_view key) const override;
    bool setString(std::string_view key, std::string_view value) override;

  private:
    struct Entry {
        bool isInt = false;
        int64_t number = 0;
        std::string text;
    };
    std::optional<Entry> read(std::string_view key) const;

    StringStorage& storage_;
    std::string prefix_;
};

} // namespace sky
