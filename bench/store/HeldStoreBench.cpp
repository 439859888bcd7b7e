// Frames of the real game while another program holds the progress store's write lock, as a second copy
// saving, a backup or a shell in a transaction does. A script saves in every frame, far more often than
// the game's own scripts, and the game tries its kept writes again on its own: the longest frame says
// whether a frame ever waits for the store. Beside it, the same frames with the store free.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "scripts/platform/Script.h"
#include "tests/store/StoreLockHolder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Writes a new value of one key in every frame, counting the writes the store refused.
struct SavesEveryFrame : ScriptOf<SavesEveryFrame, Script> {
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType t = ScriptTypeBuilder<SavesEveryFrame>("SavesEveryFrame").build();
        return t;
    }
    inline static int64_t written = 0;
    inline static int refused = 0;
    void update() override {
        if (!store().setInt("bench.frame", ++written)) ++refused;
    }
};

int64_t valueOnDisk(const std::string& path) {
    sqlite3* db = nullptr;
    int64_t value = -1;
    sqlite3_stmt* read = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM progress WHERE key = 'bench.frame'", -1, &read, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW)
        value = sqlite3_column_int64(read, 0);
    sqlite3_finalize(read);
    sqlite3_close(db);
    return value;
}

void FramesWhileTheStoreIsHeld(benchmark::State& state) {
    const bool held = state.range(0) != 0;
    const fs::path data =
        fs::temp_directory_path() / ("skyport-held-store-bench-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::string path = (data / "progress.db").string();
    double longest = 0, total = 0;
    int frames = 0;
    {
        GameOptions o;
        o.headless = true;
        o.dataDir = data.string();
        o.seed = 1;
        Game game(o);
        std::string err;
        if (!game.boot(err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        game.engine().log().setEcho(false);
        for (int i = 0; i < 120; ++i) // the menu is up and its own writes are saved
            game.frame(1.0 / 60);
        ObjectId saver = game.engine().world().create("Saver");
        game.engine().add<SavesEveryFrame>(saver);
        game.engine().world().commit(saver);
        SavesEveryFrame::written = 0;
        SavesEveryFrame::refused = 0;

        std::unique_ptr<test::StoreLockHolder> holder;
        if (held) {
            holder = std::make_unique<test::StoreLockHolder>(path);
            if (!holder->holding()) {
                state.SkipWithError("the other process could not take the store's lock");
                return;
            }
        }
        // Each refused write says so on stderr; a page of those lines would bury the results.
        ::fflush(stderr);
        const int stderrCopy = ::dup(STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (held && devNull >= 0) ::dup2(devNull, STDERR_FILENO);
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            game.frame(1.0 / 60);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            state.SetIterationTime(ms / 1000);
            longest = std::max(longest, ms);
            total += ms;
            ++frames;
        }
        ::fflush(stderr);
        if (stderrCopy >= 0) ::dup2(stderrCopy, STDERR_FILENO);
        for (int fd : {stderrCopy, devNull})
            if (fd >= 0) ::close(fd);
        if (held && SavesEveryFrame::refused == 0) state.SkipWithError("the held store refused no write");
        // Once the lock is let go, the kept value reaches the disk within a second of frames.
        if (holder) holder->finish();
        const int64_t last = SavesEveryFrame::written;
        if (game.engine().world().valid(saver)) game.engine().world().destroy(saver);
        for (int i = 0; i < 70; ++i)
            game.frame(1.0 / 60);
        if (valueOnDisk(path) != last) state.SkipWithError("the last write did not reach the store");
    }
    fs::remove_all(data);
    state.counters["longest_frame_ms"] = longest;
    state.counters["mean_frame_ms"] = frames ? total / frames : 0;
    state.counters["refused_writes"] = SavesEveryFrame::refused;
}
// Ten seconds of frames: the game's retries of kept writes fall into them ten times.
BENCHMARK(FramesWhileTheStoreIsHeld)
    ->ArgName("held")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sky
