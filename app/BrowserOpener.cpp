#include "app/BrowserOpener.h"

#include <emscripten.h>

// The address crosses as a text and is handed to the browser, never run as code; the new tab gets no
// hold on the game's page.
EM_JS(int, skyportOpenTab, (const char* address), {
    try {
        window.open(UTF8ToString(address), "_blank", "noopener");
        return 1;
    } catch (e) {
        return 0;
    }
});

namespace sky {

bool BrowserOpener::open(const std::string& address, std::string& error) {
    if (!isWebAddress(address)) {
        error = "not an http or https address";
        return false;
    }
    if (skyportOpenTab(address.c_str())) return true;
    error = "the browser refused to open a tab";
    return false;
}

} // namespace sky
