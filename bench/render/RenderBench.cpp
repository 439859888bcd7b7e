#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

#include "app/GameComponents.h"
#include "engine/data/SceneFiles.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/Gl.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/PointLights.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/store/MemoryStore.h"
#include "scripts/flow/Navigation.h"
#include "scripts/gameplay/GameplayScripts.h"

namespace {

using namespace sky;

struct Gpu {
    OffscreenContext context;
    std::unique_ptr<Renderer> full, lean; // the default look, and without MSAA and with smaller shadow maps
    std::string error;
};

Gpu& gpu() {
    static Gpu* g = [] {
        auto* made = new Gpu; // kept for the whole run; the process ends with it
        if (made->context.open(made->error)) {
            made->full = Renderer::create({}, made->error);
            Renderer::Desc lean;
            lean.msaaSamples = 0;
            lean.shadowMapSize = 1024;
            if (made->full) made->lean = Renderer::create(lean, made->error);
        }
        return made;
    }();
    return *g;
}

int meshCount(const World& w) {
    int n = 0;
    const_cast<World&>(w).forEach([&](ObjectId, GameObject& o) { n += o.get<MeshRenderer>() != nullptr; });
    return n;
}

// A scene read by the game's loader, as a scene change reads it.
struct LoadedScene {
    Engine engine;
    MemoryStore store; // the gameplay scene's scripts read the player's choices
    std::string error;
    LoadedScene(const std::string& folder, const std::string& name) {
        engine.log().setEcho(false);
        engine.provide<ProgressStore>(&store);
        ComponentParsers parsers;
        addGameComponents(parsers);
        registerFlowScripts(engine.scripts());
        registerGameplayScripts(engine.scripts());
        SceneFiles files(std::string(SKYPORT_SOURCE_DIR) + "/" + folder, parsers);
        error = files.load(engine, name);
    }
    const World& world() const { return engine.world(); }
};

// The streets, houses, trees and 125 street lamps of 5 x 5 town blocks with the game's bus in the middle,
// seen from behind it, with a driving HUD over it. Its environment is a day without lamps.
LoadedScene& town() {
    static LoadedScene* scene = new LoadedScene("bench/render/scenes", "Town"); // kept for the whole run
    return *scene;
}

void frames(benchmark::State& state, const LoadedScene& scene, bool lean = false) {
    Gpu& g = gpu();
    if (!g.lean || !scene.error.empty()) {
        state.SkipWithError((g.lean ? scene.error : g.error).c_str());
        return;
    }
    const World& w = scene.world();
    Renderer* renderer = lean ? g.lean.get() : g.full.get();
    Vec2 size{1280, 720};
    UiLayout layout;
    layout.compute(w, size);
    renderer->render(w, layout, size); // warm up: buffers sized, shaders compiled by the driver
    glFinish();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        renderer->render(w, layout, size);
        glFinish(); // count the GPU's work, not just the submission
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const RenderStats& s = renderer->stats();
    state.counters["ms_per_frame"] = ms / double(state.iterations());
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["meshes_in_scene"] = meshCount(w);
    state.counters["meshes_drawn"] = s.meshesDrawn;
    state.counters["shadow_meshes"] = s.shadowMeshes;
    state.counters["ui_quads"] = s.uiQuads;
}

void TownFrame(benchmark::State& state) {
    frames(state, town());
}

// The same town at night: every lamp lit, the eight that matter lighting the frame.
void TownFrameNight(benchmark::State& state) {
    LoadedScene& t = town();
    Environment* env = nullptr;
    t.engine.world().forEach([&](ObjectId, GameObject& o) { env = env ? env : o.get<Environment>(); });
    if (!env) {
        state.SkipWithError("the town has no environment");
        return;
    }
    Environment day = *env;
    env->lamps = 1;
    env->sunIntensity = 0.12f;
    env->ambient = Vec3(0.06f, 0.075f, 0.14f);
    frames(state, t);
    state.counters["point_lights"] = gpu().full->stats().pointLights;
    *env = day;
}

// What a weak GPU would be given: no multisampling, 1024-texel shadow maps.
void TownFrameLean(benchmark::State& state) {
    frames(state, town(), true);
}

// The driving scene the game loads today: a road with trees, the bus and the touch controls.
void GameSceneFrame(benchmark::State& state) {
    LoadedScene scene("scenes", "MainGameScene");
    frames(state, scene);
}

// The CPU side of a town frame alone: reading the world, culling, sorting into batches.
void TownCollectAndPlan(benchmark::State& state) {
    if (!town().error.empty()) {
        state.SkipWithError(town().error.c_str());
        return;
    }
    const World& w = town().world();
    SceneSnapshot scene;
    DrawPlanner planner;
    DrawPlan plan;
    for (auto _ : state) {
        collectScene(w, 16.0f / 9.0f, scene);
        ShadowSetup shadows = fitShadowCascades(scene.camera, scene.environment.sunDirection, 2048);
        planner.plan(scene, &shadows, plan);
        benchmark::DoNotOptimize(plan.instances.data());
    }
    state.counters["instances"] = double(plan.instances.size());
}

// Choosing the lights of a frame among 200 lamps spread over a town, the focus driving through it.
void PickLightsAmong200(benchmark::State& state) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> across(-150, 150);
    std::vector<LightSource> lights;
    for (int i = 0; i < 200; ++i)
        lights.push_back({Vec3(across(random), 5.5f, across(random)), Vec3(2.2f, 1.76f, 1.14f), 12});
    LightPicker picker;
    PickedLights picked;
    float x = -150;
    for (auto _ : state) {
        picker.pick(lights, Vec3(x, 1.5f, 0), picked);
        benchmark::DoNotOptimize(picked.count);
        x = x > 150 ? -150 : x + 0.3f;
    }
}

} // namespace

BENCHMARK(PickLightsAmong200)->Unit(benchmark::kMicrosecond);
BENCHMARK(TownFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(TownFrameNight)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(TownFrameLean)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(GameSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(TownCollectAndPlan)->Unit(benchmark::kMillisecond);
