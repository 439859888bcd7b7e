// Feeds bytes as a scene file through the real loader, with the game's component parsers, script types
// and prefabs, into a fresh engine each run. Any crash, leak or undefined behaviour is a finding; a load
// error is an ordinary outcome.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/GameComponents.h"
#include "engine/data/SceneFiles.h"
#include "scripts/flow/Navigation.h"

namespace {

struct Setup {
    sky::ComponentParsers parsers;
    sky::SceneFiles files;
    std::string path;
    Setup()
        : files(std::string(SKYPORT_SOURCE_DIR) + "/scenes", (sky::addGameComponents(parsers), parsers)),
          path((std::filesystem::temp_directory_path() /
                ("sky-fuzz-scene-" + std::to_string(getpid()) + ".json"))
                   .string()) {}
    ~Setup() { std::filesystem::remove(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    std::ofstream(setup.path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    sky::Engine engine;
    engine.log().setEcho(false);
    sky::registerFlowScripts(engine.scripts());
    std::string error = setup.files.loadFile(engine, setup.path);
    // An error names the file it is about; a load that fails leaves nothing behind.
    if (!error.empty() && error.find(".json") == std::string::npos) __builtin_trap();
    if (!error.empty() && engine.world().liveCount() != 0) __builtin_trap();
    return 0;
}
