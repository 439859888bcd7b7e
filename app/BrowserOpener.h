#pragma once
#include <string>

#include "scripts/platform/Services.h"

namespace sky {

// Opens web addresses in a new tab of the browser the game runs in (the browser build's opener).
class BrowserOpener : public AddressOpener {
  public:
    bool open(const std::string& address, std::string& error) override;
};

} // namespace sky
