#include "scripts/platform/Services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace sky {

void OfflineAds::start(const AdsSettings& settings) {
    settings_ = settings;
    started = true;
}

bool isWebAddress(const std::string& a) {
    bool scheme = a.starts_with("https://") || a.starts_with("http://");
    size_t hostStart = a.find("://") + 3;
    bool host = scheme && a.size() > hostStart && a[hostStart] != '/';
    bool clean = std::none_of(a.begin(), a.end(), [](char c) { return (unsigned char)c <= ' ' || c == 0x7f; });
    return scheme && host && clean;
}

DesktopOpener::~DesktopOpener() { reap(); }

void DesktopOpener::reap() {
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

bool RecordingOpener::open(const std::string& address, std::string& error) {
    if (!isWebAddress(address)) {
        error = "not an http or https address";
        return false;
    }
    opened.push_back(address);
    return true;
}

} // namespace sky
