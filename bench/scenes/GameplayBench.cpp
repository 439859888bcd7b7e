// The gameplay scene headless (scripts, physics, the vehicle): a whole level played by the autopilot,
// and a frame of the scene with ten and a hundred times its traffic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Autopilot.h"
#include "app/Console.h"
#include "app/Game.h"
#include "engine/physics/PhysicsComponents.h"
#include "scripts/gameplay/Traffic.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

struct Session {
    fs::path data = fs::temp_directory_path() / ("skyport-gameplay-bench-" + std::to_string(::getpid()));
    std::unique_ptr<Game> game;
    std::unique_ptr<Console> console;

    explicit Session(int level) {
        fs::remove_all(data);
        GameOptions o;
        o.headless = true;
        o.dataDir = data.string();
        o.seed = 1;
        o.startScene = "MainGameScene";
        game = std::make_unique<Game>(o);
        std::string err;
        if (!game->boot(err)) throw std::runtime_error(err);
        game->engine().log().setEcho(false);
        console = std::make_unique<Console>(
            *game, Console::Host{[this](double s) { game->frame(s); }, nullptr, nullptr});
        console->execute("set CurrentLevel " + std::to_string(level));
        console->execute("load MainGameScene");
        console->execute("frames 100"); // the level and the bus are on
    }
    ~Session() {
        console.reset();
        game.reset();
        fs::remove_all(data);
    }
};

// Headless, a level under the autopilot should run at least this many times real time.
constexpr double kAimTimesRealTime = 1000;
constexpr int kRepeats = 5;

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What a player's machine would see is the wall clock on a quiet machine. On a shared one, other work
// only ever adds to a run's wall time, so the best of the repeats is the figure beside the aim and the
// median shows the spread. The process's CPU time leaves out the time it waited for a core; where it
// comes out as the wall clock does, the noise is other work sharing the caches and the memory bus, which
// no clock takes out: a profiler's instruction counts then tell a change of cost from noise.
struct Reading {
    std::vector<double> wall, cpu; // times real time, one per repeat
    static double best(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
};

const bool kExplained = [] {
    benchmark::AddCustomContext(
        "AutopilotLevel",
        "x_wall_best (beside the aim): the best wall-clock times real time of " + std::to_string(kRepeats) +
            " runs, as a player's quiet machine would see it (a busy machine only slows a run); "
            "x_wall_median: the spread; x_cpu_best: on the process's CPU time, which leaves out waiting "
            "for a core");
    return true;
}();

// Game seconds of a whole level under the autopilot per wall second (and per CPU second), beside the aim.
void AutopilotLevel(benchmark::State& state) {
    Reading r;
    for (auto _ : state) {
        Session s(int(state.range(0)));
        s.console->execute("autopilot on");
        double start = s.game->engine().clock().time;
        double cpu0 = processCpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 240 * 60 && s.game->engine().activeScene() == "MainGameScene"; ++i)
            s.game->frame(1.0 / 60);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double cpu = processCpuSeconds() - cpu0;
        state.SetIterationTime(wall);
        double game = s.game->engine().clock().time - start;
        r.wall.push_back(wall > 0 ? game / wall : 0);
        r.cpu.push_back(cpu > 0 ? game / cpu : 0);
        if (s.game->engine().activeScene() != "LevelComplete")
            state.SkipWithError("the level was not completed");
    }
    if (r.wall.empty()) return;
    double best = Reading::best(r.wall);
    state.counters["x_wall_best"] = best;
    state.counters["x_wall_median"] = Reading::median(r.wall);
    state.counters["x_cpu_best"] = Reading::best(r.cpu);
    state.counters["aim"] = kAimTimesRealTime;
    state.SetLabel(best >= kAimTimesRealTime ? "at the aim" : "below the aim");
}
BENCHMARK(AutopilotLevel)
    ->DenseRange(1, 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRepeats)
    ->UseManualTime();

// One frame of the last level with its traffic multiplied: each car gets copies on its own route, each
// a car as the levels make them (looking ahead, rolling its wheels).
void TrafficFrame(benchmark::State& state) {
    Session s(20);
    World& w = s.game->engine().world();
    std::vector<ObjectId> cars;
    w.forEach([&](ObjectId id, GameObject& o) {
        if (o.tag == "aicar" && o.activeInHierarchy() && o.get<CarDriving>()) cars.push_back(id);
    });
    int copies = int(state.range(0)) - 1;
    for (ObjectId car : cars) {
        const CarDriving& route = *w.at(car).get<CarDriving>();
        Vec3 a = w.worldPosition(route.mv_startPoint), b = w.worldPosition(route.mt_endPoint);
        for (int k = 0; k < copies; ++k) {
            ObjectId copy = w.create("TrafficCopy");
            w.setWorldPosition(copy, glm::mix(a, b, float(k + 1) / float(copies + 1)));
            w.setTag(copy, "aicar");
            s.game->engine().add<Rigidbody>(copy).kind = BodyKind::Kinematic;
            // As a level's car: the body in the lane to the right of the route, looking ahead from there,
            // and its two axles of wheels, which roll with it.
            ObjectId body = w.create("Car", copy);
            w.setLocalPosition(body, Vec3(2.5f, 0, 0));
            auto& shape = s.game->engine().add<Collider>(body);
            shape.size = Vec3(1.8f, 1.6f, 4.2f);
            shape.center = Vec3(0, 0.85f, 0);
            for (float z : {-1.35f, 1.35f}) {
                ObjectId axle = w.create("Axle", body);
                w.setLocalPosition(axle, Vec3(0, 0.35f, z));
                s.game->engine().add<WheelRotation>(axle).Car = copy;
            }
            auto& drive = s.game->engine().add<CarDriving>(copy);
            drive.mv_startPoint = route.mv_startPoint;
            drive.mt_endPoint = route.mt_endPoint;
            drive.mf_carSpeed = route.mf_carSpeed;
            drive.CarBody = body;
            w.commit(copy);
        }
    }
    // The bus idles on the apron, out of the traffic's way, so the level runs on for the whole measure.
    s.console->execute("place Bus1 75 0 -275 0");
    for (auto _ : state)
        s.game->frame(1.0 / 60);
    if (s.game->engine().activeScene() != "MainGameScene") state.SkipWithError("the level ended early");
    state.counters["cars"] = double(cars.size() * size_t(copies + 1));
}
// A minute of game time each, well inside the countdown.
BENCHMARK(TrafficFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->Iterations(3600);

} // namespace
} // namespace sky
