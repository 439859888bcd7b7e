// Builds the glyph atlas once at build time and writes it beside the game, so a first start reads it
// instead of drawing every glyph's distance field. Usage: glyph-atlas-tool <output file>
#include <cstdio>
#include <string>

#include "engine/render/FontAtlas.h"
#include "engine/render/Renderer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    // The game's own fonts, so the file's key matches what the game looks for.
    const sky::Renderer::Desc fonts;
    sky::FontAtlas atlas;
    std::string error;
    if (!atlas.build(fonts.fontRegular, fonts.fontBold, error)) {
        std::fprintf(stderr, "glyph-atlas-tool: %s\n", error.c_str());
        return 1;
    }
    if (!atlas.save(argv[1])) {
        std::fprintf(stderr, "glyph-atlas-tool: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
