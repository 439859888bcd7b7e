#include "engine/render/TextLayout.h"

#include "engine/render/Utf8.h"

namespace sky {

namespace {

struct Line {
    size_t begin, end; // range of glyphs
    float width;       // em
    bool cut;          // more of it was there than the box's width shows: it ends with an ellipsis
};

struct Shaped {
    std::vector<const GlyphInfo*> glyphs;
    std::vector<uint32_t> codepoints;
};

// A no-break space (U+00A0) is neither a break nor trimmed.
bool isSpace(uint32_t cp) {
    return cp == ' ';
}

// Control characters have no glyph and take no room; a tab reads as a space.
bool isControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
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

// Ends `line`, the last read into `s`, with an ellipsis within `maxWidth`, dropping as many glyphs from
// its end as that takes.
void endWithEllipsis(const FontFace& face, Shaped& s, Line& line, float maxWidth) {
    const GlyphInfo& dots = face.glyph(0x2026);
    size_t end = line.end;
    while (end > line.begin && maxWidth > 0 && measure(face, s, line.begin, end) + dots.advance > maxWidth)
        --end;
    while (end > line.begin && isSpace(s.codepoints[end - 1]))
        --end;
    s.glyphs.resize(end);
    s.codepoints.resize(end);
    s.glyphs.push_back(&dots);
    s.codepoints.push_back(0x2026);
    line.end = end + 1;
    line.width = measure(face, s, line.begin, line.end);
}

// Reads one line of `text` from byte `at` into `s` and moves `at` past it (and its newline); `ended` once
// the text is used up. A line ends at a newline, or with `wrap` at the last space before the width (a
// word wider than the width is split where it overflows). Without wrap, the part of a line beyond the
// width is skipped unread: what is laid out is bounded by what can show, however long the text.
Line readLine(const FontFace& face, std::string_view text, size_t& at, float maxWidth, bool wrap, Shaped& s,
              bool& ended) {
    size_t begin = s.glyphs.size(), lastSpace = SIZE_MAX, afterLastSpace = 0;
    float pen = 0;
    bool cut = false;
    for (;;) {
        if (at >= text.size()) {
            ended = true;
            break;
        }
        size_t before = at;
        uint32_t cp = nextCodepoint(text, at);
        if (cp == '\n') break;
        if (cp == '\t') cp = ' ';
        if (isControl(cp)) continue;
        const GlyphInfo* g = &face.glyph(cp);
        float kern = s.glyphs.size() > begin ? face.kerning(*s.glyphs.back(), *g) : 0;
        if (maxWidth > 0 && !isSpace(cp) && s.glyphs.size() > begin && pen + kern + g->advance > maxWidth) {
            if (!wrap) {
                cut = true;
                size_t newline = text.find('\n', before);
                at = newline == std::string_view::npos ? text.size() : newline + 1;
                ended = newline == std::string_view::npos;
                break;
            }
            size_t end = s.glyphs.size();
            if (lastSpace != SIZE_MAX) { // break after the last word that fits; the rest is read again
                end = lastSpace;
                at = afterLastSpace;
            } else {
                at = before;
            }
            s.glyphs.resize(end);
            s.codepoints.resize(end);
            return {begin, end, measure(face, s, begin, end), false};
        }
        if (isSpace(cp)) {
            lastSpace = s.glyphs.size();
            afterLastSpace = at;
        }
        s.glyphs.push_back(g);
        s.codepoints.push_back(cp);
        pen += kern + g->advance;
    }
    Line line{begin, s.glyphs.size(), measure(face, s, begin, s.glyphs.size()), cut};
    if (cut) endWithEllipsis(face, s, line, maxWidth);
    return line;
}

} // namespace

void layoutText(const FontFace& face, std::string_view text, const TextStyle& style, Vec2 box,
                TextBlock& out) {
    out.quads.clear();
    out.lineWidths.clear();
    out.cut = false;
    const float px = style.pixelSize;
    out.lineHeight = (face.ascent - face.descent + face.lineGap) * px;
    // As many lines as the box's height holds (one at the least); text beyond them ends the last with
    // an ellipsis, as does a line cut at the box's width.
    float capPx = face.capHeight * px;
    size_t maxLines = box.y > capPx && out.lineHeight > 0 ? 1 + size_t((box.y - capPx) / out.lineHeight) : 1;
    float maxWidth = box.x / px;
    Shaped s;
    std::vector<Line> lines;
    size_t read = 0;
    bool ended = false;
    while (!ended && lines.size() < maxLines)
        lines.push_back(readLine(face, text, read, maxWidth, style.wrap, s, ended));
    if (!ended && read < text.size() && !lines.back().cut) {
        endWithEllipsis(face, s, lines.back(), maxWidth);
        lines.back().cut = true;
    }
    for (const Line& line : lines)
        out.cut = out.cut || line.cut;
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
