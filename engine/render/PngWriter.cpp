#include <fcntl.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/render/Renderer.h"

namespace sky {

namespace {

// Writes all of `bytes` to `fd`; false with errno set when the system takes less (a full disk).
bool writeAll(int fd, const std::vector<unsigned char>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

std::string failed(const std::string& path) {
    return "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
}

// A device or a pipe is written in place: there is no file to leave half written.
bool writeInPlace(const std::string& path, const std::vector<unsigned char>& png, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || !writeAll(fd, png)) {
        error = failed(path);
        if (fd >= 0) ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = failed(path);
        return false;
    }
    return true;
}

// A file is written whole under a temporary name beside it and then renamed over it, so a write that
// fails part way (a full disk) leaves no cut picture behind, and a reader never sees half of one.
bool writeFile(const std::string& path, const std::vector<unsigned char>& png, std::string& error) {
    std::string temp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = failed(path);
        return false;
    }
    bool ok = writeAll(fd, png) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        error = failed(path);
        ::unlink(temp.c_str());
    }
    return ok;
}

} // namespace

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        error = "the pixels do not match a " + std::to_string(width) + "x" + std::to_string(height) +
                " RGBA image";
        return false;
    }
    std::vector<unsigned char> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " PNG";
        return false;
    }
    errno = 0;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return writeInPlace(path, png, error);
    return writeFile(path, png, error);
}

} // namespace sky
