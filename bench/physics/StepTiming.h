#pragma once
#include <algorithm>
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

namespace sky {

// Wall seconds for `steps` frames of a freshly built Scene (it has frame()).
template <class Scene> double secondsFor(int steps) {
    Scene s;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i)
        s.frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times `steps` frames of a Scene built fresh (untimed) each iteration, and reports the time per frame
// under `counter`. `ok` looks at the Scene after its frames; false makes the measure an error saying `why`.
template <class Scene, class Check>
void timeFrames(benchmark::State& state, int steps, const char* counter, Check ok, const char* why) {
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Scene>();
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i)
            s->frame();
        state.PauseTiming();
        if (!ok(*s)) state.SkipWithError(why);
        s.reset();
        state.ResumeTiming();
    }
    // Seconds per frame, shown with its unit prefix (u, m).
    state.counters[counter] = benchmark::Counter(
        double(steps), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What Ours costs over Bare on the same work: both run in turn, the best of five each, so a busy
// machine slows both alike. Reported as the counter "ratio".
template <class Ours, class Bare> void ratioTakingTurns(benchmark::State& state, int steps) {
    double ratio = 0;
    for (auto _ : state) {
        double ours = 1e9, bare = 1e9;
        for (int round = 0; round < 5; ++round) {
            ours = std::min(ours, secondsFor<Ours>(steps));
            bare = std::min(bare, secondsFor<Bare>(steps));
        }
        ratio = ours / bare;
    }
    state.counters["ratio"] = ratio;
}

} // namespace sky
