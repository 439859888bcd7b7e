#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scripts/platform/Services.h"

namespace sky {

struct GameOptions {
    bool headless = false;        // no window; commands from standard input
    std::string scriptFile;       // commands from this file, with a window
    std::optional<uint64_t> seed; // repeatable runs
    std::string dataDir;          // where the progress store lives; "" for the default
    std::string scenesDir;        // "" finds the installed or source scenes
    bool fullscreen = false;
    int width = 1280, height = 720;
    int fpsCap = 0; // 0: follow the display's refresh (vsync)
    int msaa = 4;   // antialiasing samples at high quality; 0 is fastest
    // How much a frame may cost: 'a' picks low on a software renderer and high on a GPU, 'l' low, 'h' high.
    char quality = 'a';
    std::string startScene = "Startup";
    GameSettings settings;
    bool help = false;
};

// Reads the command line and the environment (SKYPORT_* settings, which the command line overrides).
// Returns false with a one-line message for the player on a bad argument.
bool parseCommandLine(const std::vector<std::string>& args, GameOptions& out, std::string& error);
std::string usageText();

} // namespace sky
