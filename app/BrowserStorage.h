#pragma once
#include "engine/store/StringStorageStore.h"

namespace sky {

// The page's localStorage, for the browser build: progress outlives a reload of the page, and each write
// is stored before it returns. A storage the browser refuses (full, or turned off) refuses the write.
class BrowserStorage final : public StringStorage {
  public:
    std::optional<std::string> get(std::string_view name) const override;
    bool set(std::string_view name, std::string_view value) override;
};

} // namespace sky
