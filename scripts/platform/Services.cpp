/*
 * Checks the form of a web address before the recording opener keeps it, and starts the offline
 * advertising gateway with the given settings.
 */
#include "scripts/platform/Services.h"

#include <algorithm>

namespace sky {

void OfflineAds::start(const AdsSettings& settings) {
    settings_ = settings;
    started = true;
}

bool isWebAddress(const std::string& a) {
    bool scheme = a.starts_with("https://") || a.starts_with("http://");
    // Without "://", npos + 3 wraps to 2; `host` tests `scheme` first, so that index stays unused.
    size_t hostStart = a.find("://") + 3;
    bool host = scheme && a.size() > hostStart && a[hostStart] != '/';
    bool clean =
        std::none_of(a.begin(), a.end(), [](char c) { return (unsigned char)c <= ' ' || c == 0x7f; });
    return scheme && host && clean;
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
