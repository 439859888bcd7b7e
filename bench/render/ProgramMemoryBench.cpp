// What the driver keeps for each mesh program the game compiles and draws, and for each further draw
// state one program is drawn with: the own memory (see the README's `stats`) it adds, after the heap has
// given back its free pages. Each program is drawn opaque and blended, as the game's lit programs are, so
// the figure per program includes its two draw variants. Compiles with the compiler's tables released
// before and after, as the game's warm-up leaves them: a program built after the warm-up also brings back
// those tables (the first figure). Run it on the software renderer at its own window size, at low quality.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/FrameStats.h"
#include "engine/render/Gl.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Shaders.h"
#include "engine/render/ShadowMap.h"

namespace {

using namespace sky;

constexpr int kWidth = 1280, kHeight = 720, kPrograms = 8;

void releaseCompiler() {
    if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility"))
        glReleaseShaderCompiler();
}

double settledMb() {
    releaseFreeHeap(0);
    return ownMemoryMb();
}

struct Bench {
    MeshLibrary meshes;
    ShadowMap shadow;
    GLuint instances = 0;
    std::string error;

    bool create() {
        if (!shadow.create(1024, 2, error)) return false;
        meshes.create();
        MeshInstance one{};
        glGenBuffers(1, &instances);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glBufferData(GL_ARRAY_BUFFER, sizeof one, &one, GL_STATIC_DRAW);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D_ARRAY, shadow.texture());
        glActiveTexture(GL_TEXTURE0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        return true;
    }
    // A lit mesh program of its own: the copy number makes its source differ from every other's.
    bool build(ShaderProgram& p, int copy, int taps) {
        std::string fragment = shaders::meshFragment(taps, true) + "\n// copy " + std::to_string(copy) + "\n";
        return p.build("mesh copy", shaders::meshVertex(taps), fragment, error);
    }
    void draw(const ShaderProgram& p) {
        p.use();
        glUniform1i(p.uniform("uShadowMap"), 1);
        meshes.draw(0, instances, 0, 1);
        glFinish();
    }
    void drawOpaque(const ShaderProgram& p) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        draw(p);
    }
    void drawBlended(const ShaderProgram& p, GLenum source = GL_SRC_ALPHA) {
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(source, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        draw(p);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
};

void ProgramMemory(benchmark::State& state, int taps) {
    static bool apart = keepLargeBlocksApart(); // as the game's heap is set up
    (void)apart;
    static OffscreenContext context;
    std::string error;
    static bool open = context.open(error, OffscreenContext::Api::DesktopCore33, kWidth, kHeight);
    if (!open) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Bench b;
        std::vector<ShaderProgram> programs(kPrograms + 1);
        if (!b.create() || !b.build(programs[0], 1000 + taps, taps)) {
            state.SkipWithError(b.error.c_str());
            return;
        }
        b.drawOpaque(programs[0]);
        releaseCompiler();
        double before = settledMb();
        // One more program with the tables gone: the tables come back with it.
        if (!b.build(programs[1], taps * 100 + 1, taps)) {
            state.SkipWithError(b.error.c_str());
            return;
        }
        b.drawOpaque(programs[1]);
        b.drawBlended(programs[1]);
        double afterFirst = settledMb();
        releaseCompiler();
        double released = settledMb();
        for (int i = 2; i <= kPrograms; ++i) {
            if (!b.build(programs[size_t(i)], taps * 100 + i, taps)) {
                state.SkipWithError(b.error.c_str());
                return;
            }
            b.drawOpaque(programs[size_t(i)]);
            b.drawBlended(programs[size_t(i)]);
        }
        releaseCompiler();
        double afterAll = settledMb();
        // The same program in further blend states: each makes the driver build its pixel code again.
        const GLenum sources[] = {GL_ONE, GL_DST_ALPHA, GL_SRC_COLOR, GL_CONSTANT_ALPHA};
        for (GLenum s : sources)
            b.drawBlended(programs[1], s);
        double afterStates = settledMb();
        state.counters["first_after_release_mb"] = afterFirst - before;
        state.counters["mb_per_program"] = (afterAll - released) / (kPrograms - 1);
        state.counters["mb_per_draw_state"] = (afterStates - afterAll) / double(std::size(sources));
        state.counters["own_mb"] = afterStates;
    }
}

void ShadowedProgram(benchmark::State& state) {
    ProgramMemory(state, 1);
}
void UnshadowedProgram(benchmark::State& state) {
    ProgramMemory(state, 0);
}
BENCHMARK(ShadowedProgram)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(UnshadowedProgram)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
