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
    // p99_swap_incl_ms=... max_swap_incl_ms=... peak_mb=..." and any extra fields; the median and the
    // longest frame tell a hitch (the frame interval also holds the time a software renderer draws in).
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
// When this process started (captured at the first call, made early in main).
std::chrono::steady_clock::time_point processStart();

} // namespace sky
