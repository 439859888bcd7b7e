#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace sky {

// Frame timings for the console's `stats` answer and the benchmarks: CPU time per frame and the
// interval between frames, judged by their 90th and 99th percentiles, not just the mean.
class FrameStats {
public:
    void record(double cpuMs, double intervalMs);
    // "frames=N cpu_ms=mean p90_cpu_ms=... p99_cpu_ms=... fps=... peak_mb=..." and any extra fields.
    std::string line(const std::string& extra = "") const;
    void clear();
    size_t frames() const { return cpu_.size(); }

private:
    std::vector<double> cpu_, interval_;
};

// Peak resident memory of this process, in megabytes.
double peakMemoryMb();
// When this process started (captured at the first call, made early in main).
std::chrono::steady_clock::time_point processStart();

} // namespace sky
