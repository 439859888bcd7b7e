// Loading each scene file of the game, as a scene change does (read, parse, build, commit).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/data/SceneFiles.h"
#include "scripts/flow/Navigation.h"

namespace sky {
namespace {

void LoadScene(benchmark::State& state, std::string name) {
    ComponentParsers parsers;
    addBuiltinParsers(parsers);
    std::string dir = std::string(SKYPORT_SOURCE_DIR) + "/scenes";
    for (auto _ : state) {
        Engine e;
        registerFlowScripts(e.scripts());
        SceneFiles files(dir, parsers);
        std::string err = files.load(e, name);
        if (!err.empty()) state.SkipWithError(err.c_str());
        state.counters["objects"] = double(e.world().liveCount());
    }
}

int registerAll = [] {
    for (auto& f : std::filesystem::directory_iterator(std::string(SKYPORT_SOURCE_DIR) + "/scenes"))
        if (f.path().extension() == ".json") {
            std::string name = f.path().stem().string();
            benchmark::RegisterBenchmark(("LoadScene/" + name).c_str(), LoadScene, name)
                ->Unit(benchmark::kMicrosecond);
        }
    return 0;
}();

} // namespace
} // namespace sky
