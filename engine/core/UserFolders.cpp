#include "engine/core/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace sky {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME (some service managers start programs without one): ask the account database.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

std::filesystem::path userFolder(const char* xdgVariable, const char* underHome) {
    if (const char* v = std::getenv(xdgVariable); v && v[0] == '/') return v;
    return std::filesystem::path(homeFolder()) / underHome;
}

} // namespace sky
