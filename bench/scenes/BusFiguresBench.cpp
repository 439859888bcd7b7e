// The six buses as a player feels them, one row each: 0 to 40 km/h, top speed, braking from 50 km/h and
// the turning circle, measured on the gameplay scene's own buses (their tuning, mass and wheels as
// scenes/MainGameScene.json gives them) through the headless game's physics.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/Console.h"
#include "app/Game.h"
#include "tests/scenes/BusTrial.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

void BusFigures(benchmark::State& state) {
    int bus = int(state.range(0));
    fs::path data = fs::temp_directory_path() / ("skyport-bus-figures-" + std::to_string(::getpid()));
    for (auto _ : state) {
        fs::remove_all(data);
        GameOptions o;
        o.headless = true;
        o.dataDir = data.string();
        o.seed = 1;
        o.startScene = "MainGameScene";
        Game game(o);
        std::string err;
        if (!game.boot(err)) return state.SkipWithError(err.c_str());
        game.engine().log().setEcho(false);
        Console console(game, Console::Host{[&](double s) { game.frame(s); }, nullptr, nullptr});
        console.execute("set CurrentLevel 2"); // no help page to close
        console.execute("set CurrentBus " + std::to_string(bus));
        console.execute("load MainGameScene");
        console.execute("frames 100"); // the level and the bus are on
        test::BusFigures f;
        std::string why = test::BusTrial(game, "Bus" + std::to_string(bus)).measure(f);
        if (!why.empty()) return state.SkipWithError(why.c_str());
        state.counters["0_to_40_s"] = f.zeroTo40Seconds;
        state.counters["top_kmh"] = f.topKmh;
        state.counters["brake_50_m"] = f.brakeFrom50Metres;
        state.counters["circle_m"] = f.turningCircleMetres;
    }
    fs::remove_all(data);
}
BENCHMARK(BusFigures)->ArgName("bus")->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sky
