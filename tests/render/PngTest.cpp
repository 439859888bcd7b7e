/*
 * Checks that writePng produces a correct PNG and fails without damage. The round trip reads the
 * header bytes directly and decodes the pixels with stb_image; the other tests feed it wrong
 * sizes, bad paths and writes that run out of room. That last condition is made in a forked child
 * with a file size limit, so the test process itself stays unrestricted.
 */
#include <gtest/gtest.h>

#include <stb_image.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/Renderer.h"

namespace sky::test {
namespace {

// A file that cannot be opened reads as empty.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t bigEndian(const uint8_t* p) {
    // Each byte is widened before its shift, since a first byte of 128 or more would overflow a
    // signed int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(WritePng, WritesAnImageThatDecodesToTheSamePixelsTopRowFirst) {
    const int w = 7, h = 3;
    // The 84 bytes all differ (11, 48, 85 and so on, wrapping at 256), so swapped rows or channels
    // cannot go unnoticed.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i * 37 + 11);
    std::string path = ::testing::TempDir() + "skyport-png-test.png", error;
    ASSERT_TRUE(writePng(path, rgba, w, h, error)) << error;
    std::vector<uint8_t> file = readFile(path);
    ASSERT_GT(file.size(), 33u);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, file.begin()));
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
    EXPECT_EQ(bigEndian(&file[16]), uint32_t(w));
    EXPECT_EQ(bigEndian(&file[20]), uint32_t(h));
    int dw = 0, dh = 0, channels = 0;
    uint8_t* decoded = stbi_load_from_memory(file.data(), int(file.size()), &dw, &dh, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + rgba.size()), rgba);
    stbi_image_free(decoded);
    std::remove(path.c_str());
}

TEST(WritePng, RefusesMismatchedPixelsAndUnwritablePaths) {
    std::string error;
    // Four pixels need 16 bytes, not 10.
    EXPECT_FALSE(writePng(::testing::TempDir() + "x.png", std::vector<uint8_t>(10), 2, 2, error));
    EXPECT_NE(error.find("2x2"), std::string::npos) << error;
    // Otherwise the next check could read the message left by the first failure.
    error.clear();
    EXPECT_FALSE(writePng("/nonexistent-dir/skyport.png", std::vector<uint8_t>(16), 2, 2, error));
    EXPECT_NE(error.find("/nonexistent-dir/skyport.png"), std::string::npos) << error;
}

// Noise does not compress: about 70 KB of PNG.
std::vector<uint8_t> noise(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    // The fixed seed gives the same picture on each call, so the limited and the unlimited writes
    // can be compared.
    uint32_t x = 12345;
    for (auto& b : rgba) {
        x = x * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short cycles.
        b = uint8_t(x >> 24);
    }
    return rgba;
}

// writePng in a child process that may write files of at most `limit` bytes (a disk that fills up part
// way): its exit code says whether writePng reported a failure.
bool failsOnASmallDisk(const std::string& path, rlim_t limit) {
    pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG instead of killing
        rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        std::string error;
        bool written = writePng(path, noise(150, 120), 150, 120, error);
        // Leaves at once, without running the test program's exit handlers or flushing its copied
        // output buffers a second time.
        _exit(!written && error.find(path) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal does not count as a reported failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(WritePng, AWriteThatFailsPartWaySaysSoAndLeavesNoCutFile) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::path(::testing::TempDir()) / ("skyport-png-full-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string fresh = (dir / "fresh.png").string(), kept = (dir / "kept.png").string();
    std::string error;
    ASSERT_TRUE(writePng(kept, std::vector<uint8_t>(16, 200), 2, 2, error)) << error;
    std::vector<uint8_t> before = readFile(kept);
    EXPECT_TRUE(failsOnASmallDisk(fresh, 16384));
    EXPECT_TRUE(failsOnASmallDisk(kept, 16384));
    EXPECT_FALSE(fs::exists(fresh)) << "no cut picture";
    EXPECT_EQ(readFile(kept), before) << "the picture that was there stays whole";
    // The one entry is kept.png.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary left";
    ASSERT_TRUE(writePng(fresh, noise(150, 120), 150, 120, error)) << error;
    // Shows that the limit of 16384 bytes did cut the earlier writes short.
    EXPECT_GT(fs::file_size(fresh), 16384u) << "the same picture fits on a disk with room";

    // A device is written in place, and every write is checked.
    EXPECT_FALSE(writePng("/dev/full", noise(150, 120), 150, 120, error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    // Renaming a finished temporary over this path would have put a regular file in the device's
    // place.
    EXPECT_TRUE(fs::is_character_file("/dev/full")) << "the device is left as it was";
    fs::remove_all(dir);
}

} // namespace
} // namespace sky::test
