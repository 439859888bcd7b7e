#include "app/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>

// The names and values cross as UTF-8 texts and are never run as code. (The bodies are JavaScript that
// the formatter reads as C++: no triple equals, which it would split.)
EM_JS(char*, skyportStorageGet, (const char* name), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(name));
        return value == null ? 0 : allocateUTF8(value);
    } catch (e) {
        return 0;
    }
});

EM_JS(int, skyportStorageSet, (const char* name, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(name), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

namespace sky {

std::optional<std::string> BrowserStorage::get(std::string_view name) const {
    char* value = skyportStorageGet(std::string(name).c_str());
    if (!value) return std::nullopt;
    std::string out(value);
    std::free(value);
    return out;
}

bool BrowserStorage::set(std::string_view name, std::string_view value) {
    return skyportStorageSet(std::string(name).c_str(), std::string(value).c_str()) != 0;
}

} // namespace sky
