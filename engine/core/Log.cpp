#include "engine/core/Log.h"

#include <cstdio>

namespace sky {

void Log::line(std::string_view text) {
    if (echo_) {
#ifdef __EMSCRIPTEN__
        // A page shows standard error as red errors: there, plain lines are plain output. (On the desktop
        // standard output carries the console's answers.)
        std::FILE* to = text.starts_with("error:") ? stderr : stdout;
#else
        std::FILE* to = stderr;
#endif
        std::fwrite(text.data(), 1, text.size(), to);
        std::fputc('\n', to);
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
