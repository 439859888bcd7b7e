#pragma once
#include <string_view>
#include <vector>

#include "engine/render/FontAtlas.h"
#include "engine/ui/UiComponents.h"

namespace sky {

struct TextQuad {
    Vec2 min, max;     // pixels from the box's top-left, y down
    Vec2 uvMin, uvMax; // atlas coordinates
};

struct TextStyle {
    float pixelSize = 48; // the em in screen pixels
    TextAlign align = TextAlign::Center;
    bool wrap = false;
};

struct TextBlock {
    std::vector<TextQuad> quads;
    std::vector<float> lineWidths; // pixels, trailing spaces left out
    float lineHeight = 0;
    bool cut = false; // the text was longer than the box and ends with an ellipsis
};

// Places UTF-8 text in a box: lines split at '\n' and, with wrap, at spaces (a word wider than the box is
// split where it overflows); each line aligned within the box's width, the block centred on the box's
// height by its capitals. Text that does not fit is cut with an ellipsis at the box's edge: a line wider
// than a box that does not wrap, and lines beyond the box's height. Control characters are not drawn.
// The work is bounded by what can show. `out` is reused.
void layoutText(const FontFace& face, std::string_view text, const TextStyle& style, Vec2 box,
                TextBlock& out);

} // namespace sky
