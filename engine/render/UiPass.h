#pragma once
#include <string>

#include "engine/render/FontAtlas.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/UiBatch.h"

namespace sky {

// Draws a UiBatch over the frame with the glyph atlas and the icons. Two programs: one without icons,
// built with the pass, which a start-up screen draws with, and one that reads the icons' baked distance
// fields, built with the bake when first asked for (building it costs a software renderer some tens of
// milliseconds, which the first frame should not wait for).
class UiPass {
  public:
    UiPass() = default;
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;
    ~UiPass();

    bool create(const FontAtlas& atlas, std::string& error);
    // Which program draws: the one the batch needs, or either one whatever the batch holds (for the
    // warming up, which has the driver build each for the frame's states; drawn without icons, they stay
    // clear).
    enum class Program { AsNeeded, WithoutIcons, WithIcons };
    // Returns the number of draw calls made. Bakes the icons first when the batch has some and they are
    // not baked yet; while they cannot be, draws without them.
    int draw(const UiBatch& batch, Vec2 viewport, Program program = Program::AsNeeded);
    // Draws the icons' distance fields into their texture and builds the program that reads them, once;
    // false with a reason when it cannot (icons then stay clear).
    bool bakeIcons(std::string& error);
    bool iconsBaked() const { return iconsBaked_; }
    // Programs built so far: the one without icons, then the icons' with their bake.
    int programsBuilt() const { return programsBuilt_; }

  private:
    void growIndices(size_t quads);
    bool bakeIconTexture(std::string& error);
    bool buildProgram(bool icons, std::string& error);
    ShaderProgram programs_[2]; // without icons, with them
    GLint screenAt_[2] = {-1, -1};
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0, atlas_ = 0, icons_ = 0;
    size_t indexedQuads_ = 0;
    int programsBuilt_ = 0;
    bool iconsBaked_ = false;
    std::string iconError_; // a bake that failed is tried once and reported once
};

} // namespace sky
