/*
 * Routes a frame through GL framebuffers: beginScene() binds the buffer for the scene,
 * beginOverlay() resolves it and binds the plain one for the UI, and present() copies that to the
 * window. create() comes first, as it settles the sample count and whether drawing goes straight
 * to the window. A frame of UI alone takes beginUiOnly() in place of the first two steps. The
 * calls that touch GL, the destructor's included, need the context current.
 */
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <cstring>

namespace sky {

RenderTarget::~RenderTarget() {
    release();
}

// GL ignores the name 0 in deletes, so this may run before a buffer was made or twice in a row.
// Zeroing the size makes the next beginScene() allocate again when it uses buffers.
void RenderTarget::release() {
    glDeleteFramebuffers(1, &sceneFbo_);
    glDeleteFramebuffers(1, &finalFbo_);
    GLuint rbs[] = {sceneColor_, sceneDepth_, finalColor_, finalDepth_};
    glDeleteRenderbuffers(4, rbs);
    sceneFbo_ = sceneColor_ = sceneDepth_ = finalFbo_ = finalColor_ = finalDepth_ = 0;
    width_ = height_ = 0;
}

void RenderTarget::create(int samples, bool windowSized) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    samples_ = std::clamp(samples, 0, int(most));
    // One sample leaves nothing to resolve, so it counts as none and needs no second pair of
    // buffers.
    if (samples_ == 1) samples_ = 0;
    direct_ = samples_ == 0 && windowSized;
    windowSized_ = windowSized;
}

namespace {
GLuint renderbuffer(GLenum format, int samples, int w, int h) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    return rb;
}

// Leaves the new framebuffer bound, which the completeness checks in beginScene() rely on.
GLuint framebuffer(GLuint color, GLuint depth) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return fb;
}
} // namespace

bool RenderTarget::beginUiOnly(int w, int h, std::string& error) {
    // beginScene() leaves the UI-only size at zero, so present() still copies this frame out of
    // the plain buffer.
    if (!windowSized_) {
        if (!beginScene(w, h, error)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, finalFbo_);
        return true;
    }
    uiOnlyWidth_ = w;
    uiOnlyHeight_ = h;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    return true;
}

bool RenderTarget::beginScene(int w, int h, std::string& error) {
    uiOnlyWidth_ = uiOnlyHeight_ = 0;
    if (direct_) {
        width_ = w;
        height_ = h;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        return true;
    }
    if (w != width_ || h != height_) {
        release();
        // Set after release(), which zeroes both.
        width_ = w;
        height_ = h;
        finalColor_ = renderbuffer(GL_RGBA8, 0, w, h);
        finalDepth_ = renderbuffer(GL_DEPTH_COMPONENT24, 0, w, h);
        finalFbo_ = framebuffer(finalColor_, finalDepth_);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok && samples_ > 0) {
            sceneColor_ = renderbuffer(GL_RGBA8, samples_, w, h);
            sceneDepth_ = renderbuffer(GL_DEPTH_COMPONENT24, samples_, w, h);
            sceneFbo_ = framebuffer(sceneColor_, sceneDepth_);
            ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        if (!ok) {
            error = "the frame buffers are not supported at this size";
            release();
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 0 ? sceneFbo_ : finalFbo_);
    glViewport(0, 0, w, h);
    return true;
}

void RenderTarget::beginOverlay() {
    if (direct_) return;
    // Resolving a multisampled buffer needs source and destination rectangles of the same size.
    // Only colour is carried over; the plain buffer's depth is not filled from the scene.
    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, finalFbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo_);
}

void RenderTarget::present() {
    if (direct_ || uiOnlyWidth_ > 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, finalFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> RenderTarget::read(int w, int h) const {
    bool window = direct_ || uiOnlyWidth_ > 0;
    // A size other than the drawn frame's, or no buffer made yet, gives an empty result.
    if (uiOnlyWidth_ > 0 ? w != uiOnlyWidth_ || h != uiOnlyHeight_
                         : (!direct_ && !finalFbo_) || w != width_ || h != height_)
        return {};
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, window ? 0 : finalFbo_);
    if (window) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL counts rows from the bottom; images count from the top.
    size_t stride = size_t(w) * 4;
    std::vector<uint8_t> flipped(rows.size());
    // With h = 3, output row 0 comes from GL row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(flipped.data() + size_t(y) * stride, rows.data() + size_t(h - 1 - y) * stride, stride);
    return flipped;
}

} // namespace sky
