#pragma once
#include <string>

namespace sky {

// Where the game's own files are: the scene data, the two fonts and the glyph atlas, read-only, and the
// cache the glyph atlas may be kept in. On the desktop they are found beside the build or on the machine;
// in the browser they are packaged with the page under /game. The one place that names them.
struct GameFiles {
    std::string scenesDir;
    std::string fontRegular; // "" for the renderer's own choice
    std::string fontBold;
    std::string glyphAtlasPrebuilt; // "" when the build placed none
    std::string glyphCache;         // "" when there is nowhere to keep one; its folder may not exist yet

    // `scenesGiven` is the --scenes option ("" to look for them). Only looks: creates nothing.
    static GameFiles locate(const std::string& scenesGiven);
};

} // namespace sky
