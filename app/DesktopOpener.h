#pragma once
#include <string>
#include <vector>

#include "scripts/platform/Services.h"

namespace sky {

// Opens web addresses in the desktop's browser: starts `xdg-open ADDRESS` directly (an argument list,
// never a shell) and does not wait for it.
class DesktopOpener : public AddressOpener {
  public:
    explicit DesktopOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~DesktopOpener() override;
    bool open(const std::string& address, std::string& error) override;

  private:
    // Collects the browsers that have finished, so none lingers as a zombie.
    void reap();
    std::string program_;
    std::vector<int> children_;
};

} // namespace sky
