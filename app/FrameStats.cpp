#include "app/FrameStats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace sky {

namespace {
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(i), v.end());
    return v[i];
}
double mean(const std::vector<double>& v) { return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }
} // namespace

void FrameStats::record(double cpuMs, double intervalMs) {
    cpu_.push_back(cpuMs);
    if (intervalMs > 0) interval_.push_back(intervalMs);
}

void FrameStats::clear() {
    cpu_.clear();
    interval_.clear();
}

std::string FrameStats::line(const std::string& extra) const {
    double meanInterval = mean(interval_);
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "frames=%zu cpu_ms=%.3f p90_cpu_ms=%.3f p99_cpu_ms=%.3f fps=%.1f p99_frame_ms=%.3f peak_mb=%.1f",
                  cpu_.size(), mean(cpu_), percentile(cpu_, 0.9), percentile(cpu_, 0.99),
                  meanInterval > 0 ? 1000.0 / meanInterval : 0.0, percentile(interval_, 0.99), peakMemoryMb());
    return extra.empty() ? buf : std::string(buf) + " " + extra;
}

double peakMemoryMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

std::chrono::steady_clock::time_point processStart() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

} // namespace sky
