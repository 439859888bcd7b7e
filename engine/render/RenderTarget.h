#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Gl.h"

namespace sky {

// Where a frame is drawn: the scene into a multisampled buffer, resolved into a plain one that the UI
// is drawn onto and that stays readable after the frame is shown, then copied to the window. Without
// multisampling into a window of the frame's size, everything goes straight into the window instead,
// readable until it is shown.
class RenderTarget {
  public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget();

    void create(int samples, bool windowSized);
    // Sizes the buffers (kept while the size stays) and binds the scene buffer. False if unsupported.
    bool beginScene(int width, int height, std::string& error);
    // For a frame of UI alone (nothing of a scene shows): binds the window itself when the frame is the
    // window's size, else the plain buffer, so there is no scene buffer to resolve and no copy to make.
    bool beginUiOnly(int width, int height, std::string& error);
    void beginOverlay();
    void present();
    // The resolved frame, RGBA rows with the top row first.
    std::vector<uint8_t> read(int width, int height) const;
    int samples() const { return samples_; }

  private:
    void release();
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    GLuint finalFbo_ = 0, finalColor_ = 0, finalDepth_ = 0;
    int samples_ = 0, width_ = 0, height_ = 0;
    bool direct_ = false, windowSized_ = false;
    int uiOnlyWidth_ = 0, uiOnlyHeight_ = 0; // this frame went straight to the window at this size
};

} // namespace sky
