#include "engine/render/TextLayout.h"

#include "engine/render/Utf8.h"

namespace sky {

namespace {

struct Line {
    size_t begin, end; // range of glyphs
    float width;       // em
};

struct Shaped {
    std::vector<const GlyphInfo*> glyphs;
    std::vector<uint32_t> codepoints;
};

void shape(const FontFace& face, std::string_view text, Shaped& out) {
    for (size_t at = 0; at < text.size();) {
        uint32_t cp = nextCodepoint(text, at);
        out.codepoints.push_back(cp);
        out.glyphs.push_back(&face.glyph(cp));
    }
}

// A no-break space (U+00A0) is neither a break nor trimmed.
bool isSpace(uint32_t cp) {
    return cp == ' ';
}

// Width of glyphs [begin, end) in em, leaving out trailing spaces.
float measure(const FontFace& face, const Shaped& s, size_t begin, size_t end) {
    while (end > begin && isSpace(s.codepoints[end - 1]))
        --end;
    float w = 0;
    for (size_t i = begin; i < end; ++i) {
        w += s.glyphs[i]->advance;
        if (i + 1 < end) w += face.kerning(*s.glyphs[i], *s.glyphs[i + 1]);
    }
    return w;
}

// Splits into lines; maxWidth <= 0 means only at newlines.
std::vector<Line> breakLines(const FontFace& face, const Shaped& s, float maxWidth) {
    std::vector<Line> lines;
    size_t begin = 0, n = s.glyphs.size();
    while (begin <= n) {
        size_t i = begin, lastSpace = SIZE_MAX;
        float pen = 0;
        size_t end = n, next = n + 1;
        for (; i < n; ++i) {
            uint32_t cp = s.codepoints[i];
            if (cp == '\n') {
                end = i;
                next = i + 1;
                break;
            }
            if (isSpace(cp)) lastSpace = i;
            float advance = s.glyphs[i]->advance;
            if (maxWidth > 0 && !isSpace(cp) && i > begin && pen + advance > maxWidth) {
                bool atSpace = lastSpace != SIZE_MAX;
                end = atSpace ? lastSpace : i;
                next = atSpace ? lastSpace + 1 : i;
                break;
            }
            pen += advance;
            if (i + 1 < n) pen += face.kerning(*s.glyphs[i], *s.glyphs[i + 1]);
        }
        lines.push_back({begin, end, measure(face, s, begin, end)});
        begin = next;
    }
    return lines;
}

} // namespace

void layoutText(const FontFace& face, std::string_view text, const TextStyle& style, Vec2 box,
                TextBlock& out) {
    out.quads.clear();
    out.lineWidths.clear();
    const float px = style.pixelSize;
    out.lineHeight = (face.ascent - face.descent + face.lineGap) * px;
    Shaped s;
    shape(face, text, s);
    std::vector<Line> lines = breakLines(face, s, style.wrap ? box.x / px : 0);
    float blockHeight = float(lines.size() - 1) * out.lineHeight + face.capHeight * px;
    float baseline = (box.y - blockHeight) * 0.5f + face.capHeight * px;
    for (const Line& line : lines) {
        float width = line.width * px;
        out.lineWidths.push_back(width);
        float pen = style.align == TextAlign::Left    ? 0
                    : style.align == TextAlign::Right ? box.x - width
                                                      : (box.x - width) * 0.5f;
        for (size_t i = line.begin; i < line.end; ++i) {
            const GlyphInfo& g = *s.glyphs[i];
            if (g.size.x > 0) {
                Vec2 at(pen + g.offset.x * px, baseline + g.offset.y * px);
                out.quads.push_back({at, at + g.size * px, g.uvMin, g.uvMax});
            }
            pen += g.advance * px;
            if (i + 1 < line.end) pen += face.kerning(g, *s.glyphs[i + 1]) * px;
        }
        baseline += out.lineHeight;
    }
}

} // namespace sky
