#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <memory>

#include "engine/render/DrawPlan.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SampleScene.h"
#include "engine/render/SceneSnapshot.h"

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

// The town seen from behind the bus in the middle of it, with the driving HUD over it.
void buildTown(World& w, int blocks) {
    ObjectId town = sample::buildTown(w, blocks);
    sample::buildBus(w, town, Vec3(2.2f, 0, 26), 0);
    sample::addChaseCamera(w, town, Vec3(2.2f, 0, 26), 0);
    sample::addEnvironment(w, town);
    w.commit(town);
    w.commit(sample::buildHud(w));
}

void buildSmall(World& w) {
    ObjectId root = w.create("Root");
    sample::addMesh(w, root, "Ground", Vec3(0), sample::mesh(Shape::Plane, Vec3(200, 1, 200), Vec3(0.5f, 0.78f, 0.38f)));
    sample::buildBus(w, root, Vec3(0), 30);
    sample::addChaseCamera(w, root, Vec3(0), 30);
    sample::addEnvironment(w, root);
    w.commit(root);
    w.commit(sample::buildHud(w));
}

void frames(benchmark::State& state, const World& w, bool lean = false) {
    Gpu& g = gpu();
    if (!g.lean) {
        state.SkipWithError(g.error.c_str());
        return;
    }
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
    World w;
    buildTown(w, 5);
    frames(state, w);
}

// What a weak GPU would be given: no multisampling, 1024-texel shadow maps.
void TownFrameLean(benchmark::State& state) {
    World w;
    buildTown(w, 5);
    frames(state, w, true);
}

void SmallSceneFrame(benchmark::State& state) {
    World w;
    buildSmall(w);
    frames(state, w);
}

// The CPU side of a town frame alone: reading the world, culling, sorting into batches.
void TownCollectAndPlan(benchmark::State& state) {
    World w;
    buildTown(w, 5);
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

} // namespace

BENCHMARK(TownFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(TownFrameLean)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(SmallSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(TownCollectAndPlan)->Unit(benchmark::kMillisecond);
