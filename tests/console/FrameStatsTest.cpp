#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/FrameStats.h"

namespace sky::test {
namespace {

// The numeric fields of a stats line, by name.
std::map<std::string, double> fields(const std::string& line) {
    std::map<std::string, double> out;
    std::istringstream in(line);
    for (std::string f; in >> f;)
        if (auto eq = f.find('='); eq != std::string::npos)
            out[f.substr(0, eq)] = std::stod(f.substr(eq + 1));
    return out;
}

TEST(FrameStats, CountAndMeanCoverEveryFrameAndPercentilesTheLatestWindow) {
    FrameStats stats;
    // A long slow stretch, then a window's worth of fast frames: the percentiles follow the fast ones,
    // the count and the means every frame since the last clear.
    const size_t slow = 3 * FrameStats::kWindow + 17, fast = FrameStats::kWindow;
    for (size_t i = 0; i < slow; ++i)
        stats.record(50, 100);
    for (size_t i = 0; i < fast; ++i)
        stats.record(1, 10);
    auto f = fields(stats.line("draw_calls=3"));
    EXPECT_EQ(stats.frames(), slow + fast);
    EXPECT_EQ(f["frames"], double(slow + fast));
    EXPECT_NEAR(f["cpu_ms"], (50.0 * slow + 1.0 * fast) / double(slow + fast), 1e-3);
    EXPECT_NEAR(f["fps"], 1000.0 * double(slow + fast) / (100.0 * slow + 10.0 * fast), 0.05);
    EXPECT_EQ(f["p90_cpu_ms"], 1);
    EXPECT_EQ(f["p99_cpu_ms"], 1);
    EXPECT_EQ(f["p99_frame_ms"], 10);
    EXPECT_EQ(f["draw_calls"], 3);
    EXPECT_TRUE(f.contains("peak_mb"));

    stats.clear();
    f = fields(stats.line());
    EXPECT_EQ(f["frames"], 0);
    EXPECT_EQ(f["p99_cpu_ms"], 0) << "a clear forgets the window too";
    stats.record(4, 0);
    f = fields(stats.line());
    EXPECT_EQ(f["p90_cpu_ms"], 4);
    EXPECT_EQ(f["fps"], 0) << "a frame without an interval (headless) gives no rate";
}

// A software renderer draws inside the buffer swap: the time including it is reported beside the work
// before it, and without a swap (headless) the two are the same.
TEST(FrameStats, TheTimeIncludingTheSwapIsReportedBesideTheWorkBeforeIt) {
    FrameStats stats;
    for (int i = 0; i < 10; ++i)
        stats.record(4, 16.7, 15);
    auto f = fields(stats.line());
    EXPECT_EQ(f["cpu_ms"], 4);
    EXPECT_EQ(f["swap_incl_ms"], 15);
    EXPECT_EQ(f["p50_swap_incl_ms"], 15);
    EXPECT_EQ(f["p99_swap_incl_ms"], 15);
    stats.record(5, 16.7, 90); // a frame the swap held up: the longest shows it, the median does not
    f = fields(stats.line());
    EXPECT_EQ(f["max_cpu_ms"], 5);
    EXPECT_EQ(f["p50_swap_incl_ms"], 15);
    EXPECT_EQ(f["max_swap_incl_ms"], 90);
    stats.clear();
    stats.record(3, 0);
    f = fields(stats.line());
    EXPECT_EQ(f["swap_incl_ms"], 3);
}

TEST(FrameStats, PercentilesOfAPartlyFilledWindow) {
    FrameStats stats;
    for (int i = 1; i <= 100; ++i)
        stats.record(i, i);
    auto f = fields(stats.line());
    EXPECT_EQ(f["p50_cpu_ms"], 51);
    EXPECT_EQ(f["p90_cpu_ms"], 90);
    EXPECT_EQ(f["p99_cpu_ms"], 99);
    EXPECT_EQ(f["max_cpu_ms"], 100);
    EXPECT_EQ(f["p99_frame_ms"], 99);
    EXPECT_EQ(f["p50_frame_ms"], 51);
    EXPECT_EQ(f["max_frame_ms"], 100);
    EXPECT_NEAR(f["cpu_ms"], 50.5, 1e-9);
}

} // namespace
} // namespace sky::test
