// The gameplay scene on level 1 by day and on level 20 at night, drawn two ways in one process, frame by
// frame in turn: the game's full frame with every pass timed, and a plain draw of the same meshes (same
// culling, one flat colour per mesh, no shadows, sky, lights or antialiasing). The ratio of the two is what
// the look costs over the bare geometry; `aim` is the most it should be. Run it with LP_NUM_THREADS=2 too,
// for a phone-sized renderer.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "app/GameComponents.h"
#include "engine/data/SceneFiles.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/Gl.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Shaders.h"
#include "engine/store/MemoryStore.h"
#include "engine/ui/DriveControls.h"
#include "scripts/flow/Navigation.h"
#include "scripts/gameplay/GameplayScripts.h"

namespace {

using namespace sky;

constexpr int kWidth = 1280, kHeight = 720;

// The same meshes, culled the same way, each in its own flat colour, straight into the window.
class PlainDraw {
  public:
    bool create(std::string& error) {
        std::string vertex = shaders::meshPlacement() + R"(
uniform mat4 uViewProjection;
out vec3 vColor;
void main() {
    vColor = iColor.rgb;
    gl_Position = uViewProjection * (instanceModel() * vec4(localPosition(), 1.0));
}
)";
        std::string fragment = R"(
precision mediump float;
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";
        if (!program_.build("plain", vertex, fragment, error)) return false;
        viewProjection_ = program_.uniform("uViewProjection");
        meshes_.create();
        glGenBuffers(1, &instances_);
        return true;
    }
    void draw(const World& world) {
        collectScene(world, float(kWidth) / kHeight, snapshot_);
        planner_.plan(snapshot_, nullptr, plan_);
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(plan_.instances.size() * sizeof(MeshInstance)),
                     plan_.instances.data(), GL_STREAM_DRAW);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.5f, 0.6f, 0.8f, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        program_.use();
        program_.set(viewProjection_, snapshot_.camera.viewProjection);
        for (const ShapeRanges* ranges : {&plan_.opaque, &plan_.opaqueUnlit, &plan_.blended})
            for (int s = 0; s < kMeshSlots; ++s)
                if ((*ranges)[s].count > 0)
                    meshes_.draw(s, instances_, (*ranges)[s].first, (*ranges)[s].count);
    }

  private:
    ShaderProgram program_;
    GLint viewProjection_ = -1;
    MeshLibrary meshes_;
    GLuint instances_ = 0;
    SceneSnapshot snapshot_;
    DrawPlanner planner_;
    DrawPlan plan_;
};

// The gameplay scene as the game loads it, on one level with bus 1, past the level's one-second set-up.
struct Level {
    Engine engine;
    MemoryStore store;
    std::string error;
    explicit Level(int number) {
        engine.log().setEcho(false);
        store.setInt("CurrentLevel", number);
        store.setInt("CurrentBus", 1);
        engine.provide<ProgressStore>(&store);
        ComponentParsers parsers;
        addGameComponents(parsers);
        registerFlowScripts(engine.scripts());
        registerGameplayScripts(engine.scripts());
        SceneFiles files(SKYPORT_SOURCE_DIR "/scenes", parsers);
        error = files.load(engine, "MainGameScene");
        for (int i = 0; error.empty() && i < 90; ++i)
            engine.frame(1.0 / 60);
        DriveControls::showMode(engine.world(), ControlMode::SteeringWheel); // as the game shows it
    }
};

// CPU time of every thread of the process, the software renderer's too: on a shared machine it moves much
// less with the others' load than the time on the clock does.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](timeval t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The low quality frame's ratio to the plain draw should stay within this on a software renderer with a
// desktop's threads, or with two. High quality is for graphics cards and has no aim here.
double ratioAim(const char* threads) {
    return threads && std::atoi(threads) > 0 && std::atoi(threads) <= 2 ? 3.0 : 2.0;
}

void FullFrameAndPlainDraw(benchmark::State& state) {
    static OffscreenContext context;
    std::string error;
    static bool open = context.open(error, OffscreenContext::Api::DesktopCore33, kWidth, kHeight);
    if (!open) {
        state.SkipWithError(error.c_str());
        return;
    }
    static Level day(1), night(20);
    const Level& level = state.range(1) == 20 ? night : day;
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    // Waiting for each pass costs a little, so the whole frame is timed on a second renderer that never
    // waits.
    Renderer::Desc desc;
    desc.quality = state.range(0) ? Renderer::Quality::Low : Renderer::Quality::High;
    desc.windowSized = true;
    std::unique_ptr<Renderer> renderer = Renderer::create(desc, error);
    desc.timePasses = true;
    std::unique_ptr<Renderer> timed = renderer ? Renderer::create(desc, error) : nullptr;
    PlainDraw plain;
    if (!timed || !plain.create(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const World& w = level.engine.world();
    UiLayout layout;
    layout.compute(w, Vec2(kWidth, kHeight));
    // Buffers sized, shaders compiled by the driver, and the renderers' warm-up frames behind them, with
    // the programs the level asks for after them.
    for (int i = 0; i < 20; ++i) {
        renderer->render(w, layout, Vec2(kWidth, kHeight));
        timed->render(w, layout, Vec2(kWidth, kHeight));
    }
    plain.draw(w);
    glFinish();

    double full = 0, flat = 0, fullCpu = 0, flatCpu = 0;
    double passes[kRenderPassCount] = {};
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        double cpu = processCpuMs();
        renderer->render(w, layout, Vec2(kWidth, kHeight));
        glFinish();
        full += msSince(t);
        fullCpu += processCpuMs() - cpu;
        timed->render(w, layout, Vec2(kWidth, kHeight));
        for (int p = 0; p < kRenderPassCount; ++p)
            passes[p] += timed->stats().passMs[p];
        t = std::chrono::steady_clock::now();
        cpu = processCpuMs();
        plain.draw(w);
        glFinish();
        flat += msSince(t);
        flatCpu += processCpuMs() - cpu;
    }
    double n = double(state.iterations());
    state.counters["full_ms"] = full / n;
    state.counters["plain_ms"] = flat / n;
    state.counters["ratio"] = full / std::max(flat, 1e-9);
    state.counters["full_cpu_ms"] = fullCpu / n;
    state.counters["cpu_ratio"] = fullCpu / std::max(flatCpu, 1e-9);
    for (int p = 0; p < kRenderPassCount; ++p)
        state.counters[std::string(kRenderPassNames[p]) + "_ms"] = passes[p] / n;
    state.counters["meshes_drawn"] = renderer->stats().meshesDrawn;
    state.counters["shadow_meshes"] = renderer->stats().shadowMeshes;
    state.counters["point_lights"] = renderer->stats().pointLights;
    state.counters["ui_quads"] = renderer->stats().uiQuads;
    const char* threads = std::getenv("LP_NUM_THREADS");
    if (state.range(0)) state.counters["aim"] = ratioAim(threads);
    state.SetLabel(std::string(state.range(1) == 20 ? "level 20 at night, " : "level 1 by day, ") +
                   (state.range(0) ? "low" : "high") +
                   " quality, renderer threads: " + (threads ? threads : "default"));
}

} // namespace

// Quality (0: high, 1: low), level.
BENCHMARK(FullFrameAndPlainDraw)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 20})
    ->Args({1, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
