#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace sky {

// Frame timings for the console's `stats` answer and the benchmarks: CPU time per frame and the
// interval between frames, judged by their 90th and 99th percentiles, not just the mean.
// The memory stays the same however long the game runs between two `stats`: the count and the means
// cover every frame, the percentiles the latest kWindow frames.
class FrameStats {
  public:
    static constexpr size_t kWindow = 8192; // over two minutes at 60 frames a second

    // `cpuMs`: the frame's work up to the buffer swap; `withSwapMs`: up to the swap's return, which on a
    // software renderer holds the drawing itself (negative: the same as cpuMs, as headless).
    void record(double cpuMs, double intervalMs, double withSwapMs = -1);
    // "frames=N cpu_ms=mean p50_cpu_ms=... p90_cpu_ms=... p99_cpu_ms=... max_cpu_ms=... fps=...
    // p50_frame_ms=... p99_frame_ms=... max_frame_ms=... swap_incl_ms=... p50_swap_incl_ms=...
    // p99_swap_incl_ms=... max_swap_incl_ms=... peak_mb=... own_mb=..." and any extra fields; the median
    // and the longest frame tell a hitch (the frame interval also holds the time a software renderer draws
    // in).
    std::string line(const std::string& extra = "") const;
    void clear();
    size_t frames() const { return cpu_.count; }

  private:
    // The latest kWindow samples in a ring, and the count and sum of all of them.
    struct Series {
        std::vector<double> latest;
        size_t count = 0;
        double sum = 0;
        void add(double v);
        double mean() const { return count ? sum / double(count) : 0; }
        double percentile(double p) const;
    };
    Series cpu_, interval_, withSwap_;
};

// Peak resident memory of this process, in megabytes.
double peakMemoryMb();
// The game's own memory now, in megabytes: the resident anonymous pages of the private mappings that no
// file backs (the heap, the stack, malloc's large blocks and arenas, anything mapped anonymously).
// Left out: every file mapping (the code and data of the program and its libraries, the GL driver's
// among them) and shared memory (the window's image). The driver's own allocations share the heap and
// so are counted. Negative where /proc cannot be read. In the browser: the wasm heap, as the peak.
double ownMemoryMb();
// Gives the heap's free pages back to the system when at least `minFreeMb` lie free in it: what a scene
// load and the GL driver's compiles in a scene's first frames leave behind as holes no later allocation
// fills. True when it gave back; never where the allocator cannot tell (the browser, the sanitizers).
// Costs a walk of malloc's free lists, about a millisecond when there is something to give back.
bool releaseFreeHeap(double minFreeMb);
// Blocks of 128 kB and more get mappings of their own, given back to the system as they are freed, so
// leaving a scene cannot strand them in the heap. Called once, first thing in main. False (and nothing
// done) where the allocator is not the C library's (the browser, the sanitizers).
bool keepLargeBlocksApart();
// When this process started (captured at the first call, made early in main).
std::chrono::steady_clock::time_point processStart();
// With SKYPORT_STARTUP_TIMES set: one line on standard error with the time since the process started
// and `what` was reached, to see what the first frame waits for. Otherwise nothing.
void startupMark(const char* what);

} // namespace sky
