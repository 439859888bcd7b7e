#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UiLayout.h"

namespace sky {

// The parts of a frame, in the order they run.
enum class RenderPass { Prepare, Shadows, Clear, Opaque, Sky, Blended, Resolve, Ui, Copy, Count };
inline constexpr int kRenderPassCount = int(RenderPass::Count);
inline constexpr const char* kRenderPassNames[kRenderPassCount] = {
    "prepare", "shadows", "clear", "opaque", "sky", "blended", "resolve", "ui", "copy"};

// Numbers of the last drawn frame.
struct RenderStats {
    int drawCalls = 0;
    int meshesDrawn = 0;  // instances in the colour passes, after culling
    int shadowMeshes = 0; // instances drawn into the shadow maps (a mesh can touch both)
    int uiQuads = 0;
    int pointLights = 0;   // point lights that lit the frame
    int scenePrograms = 0; // the 3D scene's programs built so far
    int uiPrograms = 0;    // the UI's programs built so far
    // Milliseconds each pass took, CPU and GPU, when the renderer was made with `timePasses`.
    float passMs[kRenderPassCount] = {};
};

// Draws a world: the active camera's view of every active mesh with the chosen environment (sun with
// shadows, ambient, sky gradient, fog) and the point lights nearest the view, then the UI over it. Reads the
// world, never changes it. Needs a current OpenGL 3.3 core context; all calls on the thread that owns it. The
// frame is drawn offscreen (antialiased by the renderer itself) and copied to the default framebuffer, which
// therefore should be single-sampled.
class Renderer {
  public:
    // How much the frame may cost. Low suits a software renderer or a weak phone GPU: no multisampling,
    // one filtered lookup per shadow, smaller shadow maps. Auto picks low for a software renderer.
    enum class Quality { Auto, Low, High };
    struct Desc {
        Quality quality = Quality::Auto;
        std::string fontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        std::string fontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        int shadowMapSize = 2048;       // per cascade
        int msaaSamples = 4;            // at high quality; 0 for none; capped at what the GPU offers
        std::string glyphCache;         // file that keeps the built glyph atlas between runs; "" for none
        std::string glyphAtlasPrebuilt; // the build's atlas, read only, tried after the cache; "" for none
        bool timePasses = false;        // waits for the GPU after every pass to time it (benchmarks only)
        // The default framebuffer always has the viewport's size (a window's, not a hidden one's): a frame
        // without multisampling is then drawn straight into it, with no copy.
        bool windowSized = false;
    };
    // Returns null and sets `error` when the context lacks what the renderer needs or a font is missing.
    static std::unique_ptr<Renderer> create(const Desc& desc, std::string& error);
    virtual ~Renderer() = default;

    // Draws into the default framebuffer of size `viewport` (pixels). `layout` must have been computed for
    // the same size.
    virtual void render(const World& world, const UiLayout& layout, Vec2 viewport) = 0;
    // The last drawn frame as tightly packed RGBA rows, top row first (empty if `viewport` is not its size).
    virtual std::vector<uint8_t> readPixels(Vec2 viewport) = 0;
    virtual const RenderStats& stats() const = 0;
    // The quality in use, Auto resolved.
    virtual Quality quality() const = 0;
};

// Writes RGBA pixels (top row first) as a PNG. Returns false with a reason when any of it cannot be written;
// a file is then left as it was (never cut short), since the picture goes under a temporary name first.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error);

} // namespace sky
