#pragma once
// Stand-ins for what the browser lacks, so that the whole game can be compiled and linked to see what
// else is missing. Only the browser build with SKYPORT_WEB_SHIMS=ON uses them (force-included); each
// names the seam that replaces it.
#ifdef __cplusplus
#include <cerrno>
#include <spawn.h>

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

#endif
