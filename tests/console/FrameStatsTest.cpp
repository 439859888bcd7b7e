#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <map>
#include <sstream>
#include <vector>

#include "../TestFolder.h"
#include "app/FrameStats.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKY_TEST_ASAN 1
#endif
#endif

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
    EXPECT_GT(f["own_mb"], 0);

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

// The game's own memory counts what it allocates and touches, and not a file it maps and reads (the way
// the GL driver's code comes in) nor memory shared with another process (the window's image).
TEST(FrameStats, OwnMemoryCountsAllocatedPagesButNotFilesOrSharedMemory) {
    const size_t size = 48u << 20;
    auto touch = [&](void* p) {
        for (size_t i = 0; i < size; i += 4096)
            static_cast<volatile char*>(p)[i] = 1;
    };
    std::filesystem::path dir = freshTestFolder("own-memory"), file = dir / "big.bin";
    std::ofstream(file, std::ios::binary) << std::string(size, 'x');
    double before = ownMemoryMb(); // after the write: a sanitizer keeps freed blocks resident a while
    ASSERT_GE(before, 0);
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_TRUE(f);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(f), 0);
    std::fclose(f);
    ASSERT_NE(mapped, MAP_FAILED);
    long sum = 0;
    for (size_t i = 0; i < size; i += 4096)
        sum += static_cast<const volatile char*>(mapped)[i];
    EXPECT_EQ(sum, long('x') * long(size / 4096));
    void* shared = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    touch(shared);
    EXPECT_LT(ownMemoryMb() - before, 8) << "a read file and shared memory are not the game's own";

    char* block = static_cast<char*>(std::malloc(size));
    ASSERT_TRUE(block);
    touch(block);
    EXPECT_GT(ownMemoryMb() - before, 44);
    std::free(block);
    munmap(mapped, size);
    munmap(shared, size);
    std::filesystem::remove_all(dir);
}

// What a load frees in many small blocks leaves holes in the heap that stay resident until given back.
TEST(FrameStats, FreeHeapIsGivenBackOnlyPastTheSlack) {
    std::vector<void*> blocks;
    for (int i = 0; i < 6000; ++i) { // 24 MB in blocks well under malloc's threshold for its own mapping
        blocks.push_back(std::malloc(4000));
        std::memset(blocks.back(), 1, 4000);
    }
    for (size_t i = 0; i + 1 < blocks.size(); ++i) // the last one holds the heap's top where it is
        std::free(blocks[i]);
    double before = ownMemoryMb();
    EXPECT_FALSE(releaseFreeHeap(1000)) << "less than the slack lies free: nothing to do";
    EXPECT_GT(ownMemoryMb(), before - 2);
#if defined(__SANITIZE_ADDRESS__) || defined(SKY_TEST_ASAN)
    EXPECT_FALSE(releaseFreeHeap(4)) << "the sanitizer's allocator keeps its own books";
#else
    EXPECT_TRUE(releaseFreeHeap(4));
    EXPECT_LT(ownMemoryMb(), before - 18) << "the freed blocks' pages went back";
#endif
    std::free(blocks.back());
}

// A large block freed goes back at once, however often blocks of its size came and went before: by
// default the heap would take the second one in and keep its pages after the free.
TEST(FrameStats, LargeBlocksGoBackWhenFreedEveryTime) {
#if defined(__SANITIZE_ADDRESS__) || defined(SKY_TEST_ASAN)
    EXPECT_FALSE(keepLargeBlocksApart()) << "the sanitizer's allocator keeps its own books";
#else
    ASSERT_TRUE(keepLargeBlocksApart());
    constexpr size_t kSize = 8 << 20;
    for (int round = 0; round < 3; ++round) {
        double before = ownMemoryMb();
        char* block = static_cast<char*>(std::malloc(kSize));
        ASSERT_TRUE(block);
        std::memset(block, 1, kSize);
        void* above = std::malloc(64); // so the heap cannot give the block back by lowering its top
        EXPECT_GT(ownMemoryMb() - before, 6) << "round " << round;
        std::free(block);
        EXPECT_LT(ownMemoryMb() - before, 2) << "round " << round << ": the block's pages stayed";
        std::free(above);
    }
#endif
}

} // namespace
} // namespace sky::test
