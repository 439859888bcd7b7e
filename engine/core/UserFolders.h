#pragma once
#include <filesystem>
#include <string>

namespace sky {

// The player's home folder: $HOME, or the account's home when HOME is unset; "" when neither is known.
std::string homeFolder();

// A base folder of the desktop's conventions: the absolute path in `xdgVariable` (XDG_DATA_HOME,
// XDG_CACHE_HOME, XDG_CONFIG_HOME...), else `underHome` inside the home folder. A relative value is not
// valid there and is ignored, as every other program does.
std::filesystem::path userFolder(const char* xdgVariable, const char* underHome);

} // namespace sky
