#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/UiBatch.h"

namespace {

using namespace sky;

// A HUD with only a mini-map over 400 street pieces in a 20 x 20 grid `spacing` metres apart, the bus
// in the middle: the CPU cost the map adds to each frame's UI batch.
struct MapScene {
    Engine engine;
    World& w = engine.world();
    UiLayout layout;
    FontAtlas atlas; // no text on this canvas: left unbuilt

    explicit MapScene(float spacing) {
        ObjectId town = w.create("Town");
        for (int i = 0; i < 400; ++i) {
            ObjectId piece = w.create("Piece" + std::to_string(i), town);
            w.setLocalPosition(piece, Vec3(float(i % 20 - 10) * spacing, 0, float(i / 20 - 10) * spacing));
            w.setLocalRotation(piece, glm::angleAxis(glm::radians(float(i % 2) * 90), Vec3(0, 1, 0)));
            ObjectId asphalt = w.create("Asphalt", piece);
            engine.add<MapMark>(asphalt).size = {10, spacing * 0.8f};
        }
        ObjectId bus = w.create("Bus", town);
        w.setLocalRotation(bus, glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)));
        engine.add<MapMark>(bus).icon = MapIcon::Bus;
        ObjectId goal = w.create("Goal", town);
        w.setLocalPosition(goal, Vec3(400, 0, -300));
        engine.add<MapMark>(goal).icon = MapIcon::Goal;
        w.commit(town);

        ObjectId hud = w.create("HUD");
        engine.add<Canvas>(hud);
        ObjectId map = w.create("MiniMap", hud);
        auto& r = engine.add<RectTransform>(map);
        r.anchorMin = r.anchorMax = r.pivot = Vec2(0, 1);
        r.size = Vec2(300);
        engine.add<UiImage>(map).color = Vec4(0.1f, 0.2f, 0.3f, 0.7f);
        engine.add<UiMiniMap>(map).range = 130;
        w.commit(hud);
        layout.watchMaps(w);
        layout.compute(w, Vec2(1920, 1080));
    }
};

void frames(benchmark::State& state, float spacing) {
    MapScene scene(spacing);
    UiBatch batch;
    for (auto _ : state) {
        batch.build(scene.w, scene.layout, scene.atlas);
        benchmark::DoNotOptimize(batch.vertices().data());
    }
    state.counters["features"] = double(scene.layout.maps().features().size());
    state.counters["ui_quads"] = batch.quadCount();
}

// A town's street grid, 100 m blocks: most pieces lie beyond the map's reach and are culled.
void MiniMapTownGrid(benchmark::State& state) {
    frames(state, 100);
}

// Every piece within reach, most of them cut at the edge: the worst case.
void MiniMapAllInView(benchmark::State& state) {
    frames(state, 14);
}

// A level group of `state.range(0)` marked pieces switched off and on, and the map reading its marks
// after each: the index's cost for a group going away, which must grow with the group, not its square.
void MapIndexSwitchGroupOff(benchmark::State& state) {
    Engine engine;
    World& w = engine.world();
    MapIndex index;
    ObjectId group = w.create("Level");
    for (int64_t i = 0; i < state.range(0); ++i)
        engine.add<MapMark>(w.create("Piece" + std::to_string(i), group)).size = {10, 10};
    w.commit(group);
    index.watch(w);
    for (auto _ : state) {
        w.setActive(group, false);
        benchmark::DoNotOptimize(index.features().size());
        w.setActive(group, true);
        benchmark::DoNotOptimize(index.features().size());
    }
    state.SetComplexityN(state.range(0));
}

// A level's set-up frame as the map index sees it in a town of `pieces` marked pieces: the town swapped
// piece by piece for as many spares (one off, one on, in turn), then the map reading once, and back.
struct SwappedTown {
    Engine engine;
    World& w = engine.world();
    MapIndex index;
    std::vector<ObjectId> town, spare;

    explicit SwappedTown(int64_t pieces) {
        index.watch(w);
        for (auto* list : {&town, &spare}) {
            ObjectId group = w.create(list == &town ? "Town" : "Spare");
            for (int64_t i = 0; i < pieces; ++i) {
                ObjectId piece = w.create("Piece", group);
                engine.add<MapMark>(piece).size = {10, 10};
                if (list == &spare) w.setActive(piece, false);
                list->push_back(piece);
            }
            w.commit(group);
        }
    }
    void swap(const std::vector<ObjectId>& off, const std::vector<ObjectId>& on) {
        for (size_t i = 0; i < off.size(); ++i) {
            w.setActive(off[i], false);
            w.setActive(on[i], true);
        }
        benchmark::DoNotOptimize(index.features().size());
    }
    // Microseconds for one swap and for the swap back.
    std::pair<double, double> frameMicros() {
        using Clock = std::chrono::steady_clock;
        auto micros = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::micro>(b - a).count();
        };
        auto start = Clock::now();
        swap(town, spare);
        auto half = Clock::now();
        swap(spare, town);
        return {micros(start, half), micros(half, Clock::now())};
    }
};

// Walks 64 MB, more than the caches hold: what a town left there is gone.
void evictCaches() {
    static std::vector<uint64_t> other(8 << 20, 1);
    uint64_t sum = 0;
    for (size_t i = 0; i < other.size(); i += 8)
        sum += other[i]++;
    benchmark::DoNotOptimize(sum);
}

// The town ten times larger must cost about ten times as much (the aim: a ratio of at most 11), not a
// hundred times. Both towns are built once and timed in turns, round after round, each from caches that
// hold neither (a level's set-up frame comes once, after the load has filled them with other things), and
// the ratio is that of their median rounds: two runs timed apart on a shared machine differ by more than
// the towns do, and a small town left warm by its last round would be timed from its cache. The swap and
// the swap back are also told apart: the swap back finds in the cache what the swap left there, which for
// the small town is all it touches and for the large one is not (`swap_ratio`, `swap_back_ratio`).
constexpr int64_t kSmallTown = 1000;
void MapIndexSetUpFrame(benchmark::State& state) {
    SwappedTown small(kSmallTown), large(10 * kSmallTown);
    std::vector<double> smallMicros, largeMicros, smallHalves[2], largeHalves[2];
    auto note = [](std::pair<double, double> frame, std::vector<double>& whole, std::vector<double>* halves) {
        whole.push_back(frame.first + frame.second);
        halves[0].push_back(frame.first);
        halves[1].push_back(frame.second);
    };
    for (auto _ : state) {
        evictCaches();
        note(small.frameMicros(), smallMicros, smallHalves);
        evictCaches();
        note(large.frameMicros(), largeMicros, largeHalves);
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    double smallFrame = median(smallMicros), largeFrame = median(largeMicros);
    state.counters["small_town_us"] = smallFrame;
    state.counters["large_town_us"] = largeFrame;
    state.counters["pieces_ratio"] = 10;
    state.counters["time_ratio"] = largeFrame / smallFrame;
    state.counters["time_ratio_aim_max"] = 11;
    state.counters["swap_ratio"] = median(largeHalves[0]) / median(smallHalves[0]);
    state.counters["swap_back_ratio"] = median(largeHalves[1]) / median(smallHalves[1]);
}

} // namespace

BENCHMARK(MapIndexSwitchGroupOff)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MapIndexSetUpFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(MiniMapTownGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(MiniMapAllInView)->Unit(benchmark::kMicrosecond);
