#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/render/Renderer.h"

namespace sky::test {
namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(WritePng, WritesAnImageThatDecodesToTheSamePixelsTopRowFirst) {
    const int w = 7, h = 3;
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
    EXPECT_FALSE(writePng(::testing::TempDir() + "x.png", std::vector<uint8_t>(10), 2, 2, error));
    EXPECT_NE(error.find("2x2"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(writePng("/nonexistent-dir/skyport.png", std::vector<uint8_t>(16), 2, 2, error));
    EXPECT_NE(error.find("/nonexistent-dir/skyport.png"), std::string::npos) << error;
}

} // namespace
} // namespace sky::test
