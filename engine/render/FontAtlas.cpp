#include "engine/render/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/render/Utf8.h"

namespace sky {

namespace {

// Printable ASCII, Latin-1, and the typographic marks game text tends to use.
std::vector<uint32_t> atlasCodepoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) cps.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u,
                       0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2713u, kReplacementChar})
        cps.push_back(c);
    return cps;
}

} // namespace

FontFace::FontFace() : info_(std::make_unique<stbtt_fontinfo>()) {}
FontFace::~FontFace() = default;
FontFace::FontFace(FontFace&&) noexcept = default;

bool FontFace::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "font " + path + " cannot be opened";
        return false;
    }
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int offset = file_.empty() ? -1 : stbtt_GetFontOffsetForIndex(file_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info_.get(), file_.data(), offset)) {
        error = "font " + path + " is not a TrueType font";
        return false;
    }
    emScale_ = stbtt_ScaleForMappingEmToPixels(info_.get(), 1.0f);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(info_.get(), &asc, &desc, &gap);
    ascent = float(asc) * emScale_;
    descent = float(desc) * emScale_;
    lineGap = float(gap) * emScale_;
    int x0, y0, x1, y1;
    capHeight = stbtt_GetCodepointBox(info_.get(), 'H', &x0, &y0, &x1, &y1) ? float(y1) * emScale_ : ascent * 0.75f;
    return true;
}

const GlyphInfo& FontFace::glyph(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it != glyphs_.end() ? it->second : missing_;
}

float FontFace::kerning(const GlyphInfo& left, const GlyphInfo& right) const {
    return float(stbtt_GetGlyphKernAdvance(info_.get(), left.index, right.index)) * emScale_;
}

void FontAtlas::render(FontFace& face, std::vector<Bitmap>& out) {
    const float scale = face.emScale_ * kEmPixels;
    for (uint32_t cp : atlasCodepoints()) {
        int index = stbtt_FindGlyphIndex(face.info_.get(), int(cp));
        if (index == 0 && cp != kReplacementChar) continue; // not in this font: falls back when drawn
        int advance, bearing;
        stbtt_GetGlyphHMetrics(face.info_.get(), index, &advance, &bearing);
        GlyphInfo g;
        g.advance = float(advance) * face.emScale_;
        g.index = index;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetGlyphSDF(face.info_.get(), scale, index, kPadding, uint8_t(kOnEdge),
                                               kDistanceScale, &w, &h, &xoff, &yoff);
        Bitmap b{&face, cp, 0, 0, {}};
        if (sdf) {
            g.offset = Vec2(float(xoff), float(yoff)) / kEmPixels;
            g.size = Vec2(float(w), float(h)) / kEmPixels;
            b.w = w;
            b.h = h;
            b.pixels.assign(sdf, sdf + size_t(w) * size_t(h));
            stbtt_FreeSDF(sdf, nullptr);
        }
        face.glyphs_[cp] = g;
        out.push_back(std::move(b));
    }
}

// Shelf packing, tallest first; a one-texel gap keeps filtering from reaching a neighbour.
void FontAtlas::pack(std::vector<Bitmap>& bitmaps) {
    std::vector<Bitmap*> order;
    for (auto& b : bitmaps)
        if (b.w > 0) order.push_back(&b);
    std::stable_sort(order.begin(), order.end(), [](Bitmap* a, Bitmap* b) { return a->h > b->h; });
    struct Place {
        Bitmap* b;
        int x, y;
    };
    std::vector<Place> places;
    int x = 1, y = 1, shelf = 0;
    for (Bitmap* b : order) {
        if (x + b->w + 1 > width_) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        places.push_back({b, x, y});
        x += b->w + 1;
        shelf = std::max(shelf, b->h);
    }
    height_ = 64;
    while (height_ < y + shelf + 1) height_ *= 2;
    pixels_.assign(size_t(width_) * size_t(height_), 0);
    for (auto& p : places) {
        for (int row = 0; row < p.b->h; ++row)
            std::copy_n(p.b->pixels.data() + size_t(row) * size_t(p.b->w), p.b->w,
                        pixels_.data() + size_t(p.y + row) * size_t(width_) + size_t(p.x));
        GlyphInfo& g = p.b->face->glyphs_[p.b->codepoint];
        g.uvMin = Vec2(float(p.x) / float(width_), float(p.y) / float(height_));
        g.uvMax = Vec2(float(p.x + p.b->w) / float(width_), float(p.y + p.b->h) / float(height_));
    }
    for (auto& f : faces_) { // the fallback is a copy, so it is taken once the places are known
        auto it = f.glyphs_.find(kReplacementChar);
        if (it == f.glyphs_.end()) it = f.glyphs_.find('?');
        if (it != f.glyphs_.end()) f.missing_ = it->second;
    }
}

bool FontAtlas::build(const std::string& regularPath, const std::string& boldPath, std::string& error) {
    if (!faces_[0].load(regularPath, error) || !faces_[1].load(boldPath, error)) return false;
    std::vector<Bitmap> bitmaps;
    render(faces_[0], bitmaps);
    render(faces_[1], bitmaps);
    pack(bitmaps);
    return true;
}

} // namespace sky
