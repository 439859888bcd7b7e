#include "engine/core/Log.h"

#include <cstdio>

namespace sky {

void Log::line(std::string_view text) {
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    // Keep a bounded backlog: nobody may ever read it in a long session.
    if (unread_.size() >= 10000) unread_.erase(unread_.begin(), unread_.begin() + 5000);
    unread_.emplace_back(text);
}

std::vector<std::string> Log::drain() {
    std::vector<std::string> out;
    out.swap(unread_);
    return out;
}

} // namespace sky
