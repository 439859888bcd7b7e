/*
 * Starts a program per accepted address and remembers its pid until a later open or the destructor
 * finds it finished.
 */
#include "app/DesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace sky {

DesktopOpener::~DesktopOpener() {
    reap();
}

void DesktopOpener::reap() {
    // Zero means still running, so the pid stays; an exited child or an error drops it.
    std::erase_if(children_, [](int pid) {
        int status;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

bool DesktopOpener::open(const std::string& address, std::string& error) {
    reap();
    if (!isWebAddress(address)) {
        error = "not an http or https address";
        return false;
    }
    // argv takes mutable char pointers, hence the copies.
    std::string prog = program_;
    std::string arg = address;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid;
    int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        error = "could not start " + program_;
        return false;
    }
    children_.push_back(pid);
    return true;
}

} // namespace sky
