#include "app/FrameStats.h"

#include <sys/resource.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

namespace sky {

void FrameStats::Series::add(double v) {
    if (latest.size() < kWindow)
        latest.push_back(v);
    else
        latest[count % kWindow] = v;
    ++count;
    sum += v;
}

double FrameStats::Series::percentile(double p) const {
    if (latest.empty()) return 0;
    std::vector<double> v = latest;
    size_t n = v.size();
    size_t i = std::min(n - 1, size_t(p * double(n - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(i), v.end());
    return v[i];
}

void FrameStats::record(double cpuMs, double intervalMs, double withSwapMs) {
    cpu_.add(cpuMs);
    withSwap_.add(withSwapMs < 0 ? cpuMs : withSwapMs);
    if (intervalMs > 0) interval_.add(intervalMs);
}

void FrameStats::clear() {
    cpu_ = {};
    interval_ = {};
    withSwap_ = {};
}

std::string FrameStats::line(const std::string& extra) const {
    double meanInterval = interval_.mean();
    char buf[460];
    std::snprintf(
        buf, sizeof buf,
        "frames=%zu cpu_ms=%.3f p50_cpu_ms=%.3f p90_cpu_ms=%.3f p99_cpu_ms=%.3f max_cpu_ms=%.3f fps=%.1f "
        "p50_frame_ms=%.3f p99_frame_ms=%.3f max_frame_ms=%.3f swap_incl_ms=%.3f p50_swap_incl_ms=%.3f "
        "p99_swap_incl_ms=%.3f max_swap_incl_ms=%.3f peak_mb=%.1f",
        cpu_.count, cpu_.mean(), cpu_.percentile(0.5), cpu_.percentile(0.9), cpu_.percentile(0.99),
        cpu_.percentile(1), meanInterval > 0 ? 1000.0 / meanInterval : 0.0, interval_.percentile(0.5),
        interval_.percentile(0.99), interval_.percentile(1), withSwap_.mean(), withSwap_.percentile(0.5),
        withSwap_.percentile(0.99), withSwap_.percentile(1), peakMemoryMb());
    return extra.empty() ? buf : std::string(buf) + " " + extra;
}

double peakMemoryMb() {
#ifdef __EMSCRIPTEN__
    // A page's memory only ever grows, so its size now is its peak.
    return double(emscripten_get_heap_size()) / (1024.0 * 1024.0);
#else
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
#endif
}

std::chrono::steady_clock::time_point processStart() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

} // namespace sky
