#pragma once
#include <string>

#include "engine/render/FontAtlas.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/UiBatch.h"

namespace sky {

// Draws a UiBatch over the frame with one program and two textures: the glyph atlas and the icons, whose
// distance fields it draws once, when first asked to (drawing them compiles a program, which a start-up
// frame without icons should not wait for).
class UiPass {
  public:
    UiPass() = default;
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;
    ~UiPass();

    bool create(const FontAtlas& atlas, std::string& error);
    // Returns the number of draw calls made. Bakes the icons first when the batch has some and they are
    // not baked yet.
    int draw(const UiBatch& batch, Vec2 viewport);
    // Draws the icons' distance fields into their texture, once; false with a reason when it cannot.
    bool bakeIcons(std::string& error);
    bool iconsBaked() const { return iconsBaked_; }

  private:
    void growIndices(size_t quads);
    bool bakeIconTexture(std::string& error);
    ShaderProgram program_;
    GLint screenAt_ = -1;
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0, atlas_ = 0, icons_ = 0;
    size_t indexedQuads_ = 0;
    bool iconsBaked_ = false;
    std::string iconError_; // a bake that failed is tried once and reported once
};

} // namespace sky
