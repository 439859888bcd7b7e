#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

#include "engine/render/Renderer.h"

namespace sky {

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        error = "the pixels do not match a " + std::to_string(width) + "x" + std::to_string(height) +
                " RGBA image";
        return false;
    }
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

} // namespace sky
