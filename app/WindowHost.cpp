#include "app/WindowHost.h"

#include <cstdio>

namespace sky {

int runWindow(Game&) {
    std::fprintf(stderr, "skyport: this build has no window yet; run with --headless\n");
    return 1;
}

} // namespace sky
