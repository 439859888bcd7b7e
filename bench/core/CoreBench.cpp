// The engine core's hot paths: finding objects by name, a frame full of tweens, a deep step queue.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "scripts/platform/Script.h"

namespace sky {
namespace {

// Each benchmark builds its own Engine, loads it with objects, tweens or delayed steps, and times
// a few calls on it. The lookup and tween runs share the flat tree that fill makes. Idle's step
// only counts, so the queue runs measure scheduling rather than script work.
class Idle : public ScriptOf<Idle, Script> {
  public:
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType t = ScriptTypeBuilder<Idle>("Idle").op("Tick", &Idle::Tick).build();
        return t;
    }
    void Tick() { ++ticks; }
    int ticks = 0;
};

// Makes n children under one root, n + 1 objects in all, and commits the root once the last child
// is in place. out gets the children's ids in index order, without the root.
void fill(Engine& e, int n, std::vector<ObjectId>* out = nullptr) {
    ObjectId root = e.world().create("Root");
    for (int i = 0; i < n; ++i) {
        ObjectId id = e.world().create("Object" + std::to_string(i), root);
        if (out) out->push_back(id);
    }
    e.world().commit(root);
}

void FindByName(benchmark::State& state) {
    Engine e;
    int n = int(state.range(0));
    fill(e, n);
    // Built up front so the loop doesn't time string building. The factor scatters them: n = 1000
    // starts with Object0, Object919, Object838. The & 63 below needs exactly 64.
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i)
        names.push_back("Object" + std::to_string((i * 7919) % n));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(e.world().find(names[i++ & 63]));
}
BENCHMARK(FindByName)->Arg(1000)->Arg(10000)->Arg(100000);

void FrameWithTweens(benchmark::State& state) {
    Engine e;
    std::vector<ObjectId> ids;
    fill(e, int(state.range(0)), &ids);
    MoveTweenDesc d;
    d.duration = 1e9; // keep them all running for the whole benchmark
    d.values = Vec3(100, 5, 100);
    d.local = state.range(1) != 0;
    for (ObjectId id : ids) {
        d.target = id;
        e.tweens().move(d, 0);
    }
    for (auto _ : state)
        e.frame(1.0 / 60);
    state.counters["tweens"] = double(e.tweens().size());
}
BENCHMARK(FrameWithTweens)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMicrosecond);

void PendingSteps(benchmark::State& state) {
    Engine e;
    ObjectId id = e.world().create("Holder");
    Idle& s = e.add<Idle>(id);
    e.world().commit(id);
    int n = int(state.range(0));
    // At 1/60 s a frame, the first step is some 60 million frames away, so the queue keeps its
    // length.
    for (int i = 0; i < n; ++i)
        e.invoke(s, "Tick", 1e6 + i); // all far in the future
    for (auto _ : state)
        e.frame(1.0 / 60);
    state.counters["pending"] = double(e.scheduler().size());
}
BENCHMARK(PendingSteps)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void ScheduleAndRunSteps(benchmark::State& state) {
    int n = int(state.range(0));
    for (auto _ : state) {
        Engine e;
        ObjectId id = e.world().create("Holder");
        Idle& s = e.add<Idle>(id);
        e.world().commit(id);
        // Delays cycle through 0 to 0.099 s, so 10000 steps fall 100 to a delay, and the single 1
        // s frame reaches past them all.
        for (int i = 0; i < n; ++i)
            e.invoke(s, "Tick", (i % 100) * 0.001);
        e.frame(1.0);
        benchmark::DoNotOptimize(s.ticks);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ScheduleAndRunSteps)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Unloading a scene of many objects that share one name, as roots or under one parent: the cost per
// object must stay flat as the scene grows.
void UnloadSameNamed(benchmark::State& state) {
    int n = int(state.range(0));
    bool underOneParent = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine e;
        // With an empty id as parent each cone is a root and needs its own commit; under a parent,
        // one commit covers them all.
        ObjectId parent = underOneParent ? e.world().create("Parent") : ObjectId{};
        for (int i = 0; i < n; ++i) {
            ObjectId id = e.world().create("Cone", parent);
            if (!underOneParent) e.world().commit(id);
        }
        if (underOneParent) e.world().commit(parent);
        state.ResumeTiming();
        e.world().destroyScene();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(UnloadSameNamed)
    ->Args({1000, 0})
    ->Args({30000, 0})
    ->Args({262000, 0})
    ->Args({262000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sky
