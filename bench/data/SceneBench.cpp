// Loading each scene file of the game, as a scene change does (read, parse, build, commit), and a scene
// of many siblings, whose cost per object must stay flat as the count grows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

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

// One parent with N children, each with a mesh: the shape of a town's street furniture.
void LoadManySiblings(benchmark::State& state) {
    ComponentParsers parsers;
    addBuiltinParsers(parsers);
    auto dir = std::filesystem::temp_directory_path() / ("sky-siblings-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "Siblings.json");
        out << "{\"objects\": [{\"name\": \"Street\", \"children\": [\n";
        for (int64_t i = 0; i < state.range(0); ++i)
            out << (i ? ",\n" : "") << "{\"name\": \"Post" << i << "\", \"position\": [" << i
                << ", 0, 0], \"mesh\": {\"shape\": \"cylinder\"}}";
        out << "]}]}\n";
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Engine>();
        SceneFiles files(dir.string(), parsers);
        state.ResumeTiming();
        std::string err = files.load(*e, "Siblings");
        if (!err.empty()) state.SkipWithError(err.c_str());
        state.PauseTiming();
        e.reset(); // the unload is not what is measured here
        state.ResumeTiming();
    }
    state.counters["perObject"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(dir);
}
BENCHMARK(LoadManySiblings)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
