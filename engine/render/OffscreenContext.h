#pragma once
#include <string>

struct SDL_Window;

namespace sky {

// A hidden window with an OpenGL 3.3 core (or GL ES 3.0) context, made current: for tools, tests and
// benchmarks that draw frames without showing them (the renderer draws offscreen at any size).
class OffscreenContext {
  public:
    enum class Api { DesktopCore33, Es30 };

    OffscreenContext() = default;
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;
    ~OffscreenContext();

    // `width` x `height` is the size of the hidden window's own framebuffer.
    bool open(std::string& error, Api api = Api::DesktopCore33, int width = 64, int height = 64);

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
};

} // namespace sky
