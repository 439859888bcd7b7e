#include "app/GameFiles.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/UserFolders.h"

namespace sky {

namespace fs = std::filesystem;

#ifdef __EMSCRIPTEN__

// The page's package (see web/CMakeLists.txt) puts everything here; its files vanish with the page, so
// there is no cache to keep and the prebuilt atlas is always read.
GameFiles GameFiles::locate(const std::string& scenesGiven) {
    GameFiles f;
    f.scenesDir = scenesGiven.empty() ? "/game/scenes" : scenesGiven;
    f.fontRegular = "/game/fonts/DejaVuSans.ttf";
    f.fontBold = "/game/fonts/DejaVuSans-Bold.ttf";
    f.glyphAtlasPrebuilt = "/game/glyph-atlas.bin";
    return f;
}

#else

namespace {

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// --scenes, then SKYPORT_SCENES, then a scenes folder beside the game or one up, then the sources.
std::string findScenes(const std::string& given, const fs::path& exeDir) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("SKYPORT_SCENES"); env && *env) return env;
    std::error_code ec;
    if (!exeDir.empty())
        for (fs::path p : {exeDir / "scenes", exeDir.parent_path() / "scenes"})
            if (fs::is_regular_file(p / "Startup.json", ec)) return p.string();
    return std::string(SKYPORT_SOURCE_DIR) + "/scenes";
}

// $XDG_CACHE_HOME/skyport (or ~/.cache/skyport); "" when there is no home to put it in.
std::string glyphCacheFile() {
    if (homeFolder().empty() && !std::getenv("XDG_CACHE_HOME")) return "";
    return (userFolder("XDG_CACHE_HOME", ".cache") / "skyport" / "glyph-atlas.bin").string();
}

} // namespace

GameFiles GameFiles::locate(const std::string& scenesGiven) {
    GameFiles f;
    fs::path exeDir = executableFolder();
    f.scenesDir = findScenes(scenesGiven, exeDir);
    // The fonts stay the renderer's own choice: Debian's DejaVu, where fonts-dejavu-core puts it.
    // The build writes the atlas beside the game, so that even a first start skips building it; found
    // through the running executable, so a copied build folder keeps it.
    if (!exeDir.empty()) f.glyphAtlasPrebuilt = (exeDir / "glyph-atlas.bin").string();
    f.glyphCache = glyphCacheFile();
    return f;
}

#endif

} // namespace sky
