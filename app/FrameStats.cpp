#include "app/FrameStats.h"

#include <sys/resource.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    char buf[500];
    std::snprintf(
        buf, sizeof buf,
        "frames=%zu cpu_ms=%.3f p50_cpu_ms=%.3f p90_cpu_ms=%.3f p99_cpu_ms=%.3f max_cpu_ms=%.3f fps=%.1f "
        "p50_frame_ms=%.3f p99_frame_ms=%.3f max_frame_ms=%.3f swap_incl_ms=%.3f p50_swap_incl_ms=%.3f "
        "p99_swap_incl_ms=%.3f max_swap_incl_ms=%.3f peak_mb=%.1f own_mb=%.1f",
        cpu_.count, cpu_.mean(), cpu_.percentile(0.5), cpu_.percentile(0.9), cpu_.percentile(0.99),
        cpu_.percentile(1), meanInterval > 0 ? 1000.0 / meanInterval : 0.0, interval_.percentile(0.5),
        interval_.percentile(0.99), interval_.percentile(1), withSwap_.mean(), withSwap_.percentile(0.5),
        withSwap_.percentile(0.99), withSwap_.percentile(1), peakMemoryMb(), ownMemoryMb());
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

double ownMemoryMb() {
#ifdef __EMSCRIPTEN__
    return peakMemoryMb();
#else
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return -1;
    // A mapping's header is "start-end perms offset dev inode [path]"; its fields follow, one a line.
    char line[512];
    bool counted = false;
    unsigned long long kb = 0, total = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "Anonymous: %llu kB", &kb) == 1) {
            if (counted) total += kb;
            continue;
        }
        char perms[8] = "", path[256] = "";
        unsigned long long inode = 0;
        if (std::sscanf(line, "%*x-%*x %7s %*s %*s %llu %255s", perms, &inode, path) >= 2)
            counted = perms[3] == 'p' && inode == 0 &&
                      (!path[0] || !std::strcmp(path, "[heap]") || !std::strcmp(path, "[stack]"));
    }
    std::fclose(f);
    return double(total) / 1024.0;
#endif
}

#if defined(__SANITIZE_ADDRESS__)
#define SKY_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKY_OWN_ALLOCATOR 1
#endif
#endif

bool releaseFreeHeap(double minFreeMb) {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__) && !defined(SKY_OWN_ALLOCATOR)
    if (double(mallinfo2().fordblks) < minFreeMb * 1024 * 1024) return false;
    malloc_trim(0);
    return true;
#else
    (void)minFreeMb;
    return false;
#endif
}

bool keepLargeBlocksApart() {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__) && !defined(SKY_OWN_ALLOCATOR)
    // By default the heap raises this threshold whenever such a block is freed, so a scene's large
    // tables and the driver's buffers end up inside the heap, between small blocks that outlive them,
    // where the pages they held cannot be given back. A fixed one keeps them in mappings of their own.
    return mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
#else
    return false;
#endif
}

std::chrono::steady_clock::time_point processStart() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

void startupMark(const char* what) {
    static const bool on = std::getenv("SKYPORT_STARTUP_TIMES") != nullptr;
    if (!on) return;
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart()).count();
    std::fprintf(stderr, "skyport: start-up %8.1f ms %s\n", ms, what);
}

} // namespace sky
