#pragma once
#include <stb_image.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Math.h"

namespace sky::test {

// A screenshot read back as RGB, a colour per pixel from 0 to 1.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    Vec3 at(int x, int y) const {
        const uint8_t* p = &rgb[size_t(y * w + x) * 3];
        return Vec3(p[0], p[1], p[2]) / 255.0f;
    }
};

// Empty (w = 0) when the file is missing or is no PNG.
inline Image readPng(const std::filesystem::path& p) {
    Image img;
    int n = 0;
    unsigned char* data = stbi_load(p.string().c_str(), &img.w, &img.h, &n, 3);
    if (data) img.rgb.assign(data, data + size_t(img.w) * img.h * 3);
    stbi_image_free(data);
    return img;
}

} // namespace sky::test
