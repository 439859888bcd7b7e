#pragma once
#include <string>

#include "engine/render/Gl.h"

namespace sky {

// Depth maps of the sun, one layer per cascade, read with hardware comparison for soft PCF.
class ShadowMap {
  public:
    ShadowMap() = default;
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;
    ~ShadowMap();

    bool create(int size, int layers, std::string& error);
    // Binds the layer for drawing depth, cleared.
    void begin(int layer) const;
    GLuint texture() const { return texture_; }
    int size() const { return size_; }

  private:
    GLuint texture_ = 0, framebuffer_ = 0;
    int size_ = 0;
};

} // namespace sky
