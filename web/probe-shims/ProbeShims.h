#pragma once
// Stand-ins for what the browser lacks, so that the whole game can be compiled and linked to see what
// else is missing. Only the browser build with SKYPORT_WEB_SHIMS=ON uses them (force-included); each
// names the seam that replaces it.
#ifdef __cplusplus
// The GL loader's questions about the context: WebGL 2 is always GLES 3.0. GlRenderer's context check is
// the seam (on the web: the context that was asked for is the one there is).
inline int epoxy_gl_version() {
    return 30;
}
inline bool epoxy_is_desktop_gl() {
    return false;
}

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <spawn.h>
#include <string>

// No processes in the browser: DesktopOpener's posix_spawnp fails and it reports that. The opener is a seam
// on the web (window.open). Weak, so that each file that includes this header may define it.
extern "C" __attribute__((weak)) int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                                                  const posix_spawnattr_t*, char* const[], char* const[]) {
    return ENOSYS;
}

// No renameat2 in the browser's libc: failing with ENOSYS takes SqliteStore's own fallback (check, then
// rename). The store itself is a seam on the web (a store on the browser's storage).
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif
inline int renameat2(int, const char*, int, const char*, unsigned) {
    errno = ENOSYS;
    return -1;
}

// This libc++ has from_chars for integers only; the console parses numbers with it.
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    std::string s(first, last);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - s.c_str()), errc::result_out_of_range};
    value = v;
    return {first + (end - s.c_str()), errc()};
}
} // namespace std
#endif
