/*
 * Turns two font files into one distance-field texture, with glyph and kerning tables beside it
 * that text layout can use without the fonts. A build loads both faces and hashes their bytes with
 * the atlas settings, then looks for a stored atlas under that key. Without one it draws the
 * glyphs, packs them into the texture, reads the kerning and stores the result if a cache file is
 * named. The order matters: hashing, checking a stored atlas and reading kerning all need the font
 * bytes, which are dropped last.
 */
#include "engine/render/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/render/Utf8.h"

namespace sky {

namespace {

// Printable ASCII, Latin-1, and the typographic marks game text tends to use.
std::vector<uint32_t> atlasCodepoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = 0x20; c <= 0x7E; ++c)
        cps.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c)
        cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu,
                       0x2122u, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2713u, kReplacementChar})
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
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which ends up as an empty buffer and so takes the same error path
    // as an empty or unreadable file.
    file_.resize(size > 0 ? size_t(size) : 0);
    if (!file_.empty() && !in.read(reinterpret_cast<char*>(file_.data()), std::streamsize(file_.size())))
        file_.clear();
    int offset = file_.empty() ? -1 : stbtt_GetFontOffsetForIndex(file_.data(), 0);
    // The font reader keeps a pointer into file_, so the buffer must not change or move its bytes
    // until dropFile resets both.
    if (offset < 0 || !stbtt_InitFont(info_.get(), file_.data(), offset)) {
        error = "font " + path + " is not a TrueType font";
        return false;
    }
    // Scale for an em of one pixel, so font units times emScale_ are em units: with 2048 units to
    // the em, an advance of 1024 becomes 0.5.
    emScale_ = stbtt_ScaleForMappingEmToPixels(info_.get(), 1.0f);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(info_.get(), &asc, &desc, &gap);
    ascent = float(asc) * emScale_;
    descent = float(desc) * emScale_;
    lineGap = float(gap) * emScale_;
    int x0, y0, x1, y1;
    // Font units count upwards from the baseline, so the box's y1 is the top of the H; a font that
    // gives no box gets three quarters of the ascent.
    capHeight =
        stbtt_GetCodepointBox(info_.get(), 'H', &x0, &y0, &x1, &y1) ? float(y1) * emScale_ : ascent * 0.75f;
    return true;
}

const GlyphInfo& FontFace::glyph(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it != glyphs_.end() ? it->second : missing_;
}

float FontFace::kerning(const GlyphInfo& left, const GlyphInfo& right) const {
    uint32_t key = pairKey(left.index, right.index);
    // Binary search by the packed pair: left glyph 3 and right glyph 5 give 3 * 65536 + 5 =
    // 196613. Pairs without kerning are not stored, so a miss means 0.
    auto it = std::lower_bound(kerns_.begin(), kerns_.end(), key,
                               [](const std::pair<uint32_t, float>& k, uint32_t v) { return k.first < v; });
    return it != kerns_.end() && it->first == key ? it->second : 0.0f;
}

// Glyph indices of a TrueType font fit in 16 bits, so a pair's key holds both.
void FontFace::readKerns() {
    std::vector<int> indices{missing_.index};
    for (auto& [cp, g] : glyphs_)
        indices.push_back(g.index);
    std::sort(indices.begin(), indices.end());
    // Several code points can share one glyph; without this its pairs would be queried and stored
    // more than once.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    kerns_.clear();
    for (int l : indices)
        for (int r : indices)
            if (int k = stbtt_GetGlyphKernAdvance(info_.get(), l, r); k != 0)
                kerns_.emplace_back(pairKey(l, r), float(k) * emScale_);
    std::sort(kerns_.begin(), kerns_.end());
}

// Everything text needs is in the glyph and kerning tables by now: the file (hundreds of kilobytes a face)
// and the font reader pointing into it go.
void FontFace::dropFile() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<unsigned char>().swap(file_);
    *info_ = stbtt_fontinfo{};
}

void FontAtlas::render(FontFace& face, std::vector<Bitmap>& out) {
    const float scale = face.emScale_ * kEmPixels;
    for (uint32_t cp : atlasCodepoints()) {
        int index = stbtt_FindGlyphIndex(face.info_.get(), int(cp));
        // Index 0 is the font's own missing-glyph shape. It is kept for the replacement character,
        // so each drawn face has something to fall back on.
        if (index == 0 && cp != kReplacementChar) continue; // not in this font: falls back when drawn
        int advance, bearing;
        stbtt_GetGlyphHMetrics(face.info_.get(), index, &advance, &bearing);
        GlyphInfo g;
        g.advance = float(advance) * face.emScale_;
        g.index = index;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        // Texels are 128 on the outline and change by 128 / 5 = 25.6 per atlas pixel, so they
        // reach 0 five pixels outside, just where the padding ends.
        unsigned char* sdf = stbtt_GetGlyphSDF(face.info_.get(), scale, index, kPadding, uint8_t(kOnEdge),
                                               kDistanceScale, &w, &h, &xoff, &yoff);
        Bitmap b{&face, cp, 0, 0, {}};
        // Blanks such as the space have no bitmap: they keep their advance, while size and b.w
        // stay 0 and pack passes them over.
        if (sdf) {
            g.offset = Vec2(float(xoff), float(yoff)) / kEmPixels;
            g.size = Vec2(float(w), float(h)) / kEmPixels;
            b.w = w;
            b.h = h;
            b.pixels.assign(sdf, sdf + size_t(w) * size_t(h));
            stbtt_FreeSDF(sdf, nullptr);
        }
        // The texture coordinates are still zero here; pack fills them in through the face and
        // code point kept in the bitmap.
        face.glyphs_[cp] = g;
        out.push_back(std::move(b));
    }
}

// Shelf packing, tallest first; a one-texel gap keeps filtering from reaching a neighbour.
void FontAtlas::pack(std::vector<Bitmap>& bitmaps) {
    // These point into `bitmaps`, which must not grow while they are in use.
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
        // The extra 1 keeps a free column at the right edge: in a 1024 wide atlas a 50 wide glyph
        // still fits at x = 973, but at 974 it starts a new shelf.
        if (x + b->w + 1 > width_) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        places.push_back({b, x, y});
        x += b->w + 1;
        shelf = std::max(shelf, b->h);
    }
    // Places are in pixels, so the height can be settled afterwards: y = 200 with a 60 high shelf
    // needs 261 rows and gets 512.
    height_ = 64;
    while (height_ < y + shelf + 1)
        height_ *= 2;
    // Zero reads as far outside any outline, so gaps and unused space draw nothing.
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

namespace {

// FNV-1a: the cache is keyed by everything that shapes the atlas, font bytes included.
uint64_t mix(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}

constexpr char kCacheMagic[8] = {'S', 'K', 'Y', 'G', 'L', 'Y', 'F', '2'};

// Writes the value's bytes as they lie in memory, so T must be trivially copyable and the file
// follows this build's struct layout and byte order.
template <class T> void put(std::ofstream& out, const T& v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T> bool take(std::ifstream& in, T& v) {
    return bool(in.read(reinterpret_cast<char*>(&v), sizeof v));
}

} // namespace

uint64_t FontAtlas::cacheKey() const {
    uint64_t h = 0xcbf29ce484222325ULL;
    // The size of GlyphInfo is included because the cache holds it as raw bytes. kDistanceScale
    // needs no entry, as it follows from kPadding and kOnEdge.
    const float params[] = {kEmPixels, float(kPadding), kOnEdge, float(width_), float(sizeof(GlyphInfo))};
    h = mix(h, params, sizeof params);
    auto cps = atlasCodepoints();
    h = mix(h, cps.data(), cps.size() * sizeof(uint32_t));
    for (auto& f : faces_)
        h = mix(h, f.file_.data(), f.file_.size());
    return h;
}

bool FontAtlas::readCache(const std::string& path, uint64_t key) {
    std::ifstream in(path, std::ios::binary);
    char magic[8];
    uint64_t storedKey = 0;
    int32_t w = 0, h = 0;
    // The height limit bounds the pixel buffer a damaged header can ask for: 1024 * 8192 is 8 MiB.
    if (!in.read(magic, 8) || !std::equal(magic, magic + 8, kCacheMagic) || !take(in, storedKey) ||
        storedKey != key || !take(in, w) || !take(in, h) || w != width_ || h <= 0 || h > 8192)
        return false;
    // Everything is read aside first: a file found bad half-way leaves the faces as they were.
    struct Table {
        std::unordered_map<uint32_t, GlyphInfo> glyphs;
        GlyphInfo missing;
        std::vector<std::pair<uint32_t, float>> kerns;
    } tables[2];
    for (int i = 0; i < 2; ++i) {
        // Glyph indices reach the font's kerning tables, so they must name glyphs of the font.
        auto known = [&](const GlyphInfo& g) { return g.index >= 0 && g.index < faces_[i].info_->numGlyphs; };
        uint32_t count = 0;
        if (!take(in, count) || count > 4096) return false;
        for (uint32_t n = 0; n < count; ++n) {
            uint32_t cp;
            GlyphInfo g;
            if (!take(in, cp) || !take(in, g) || !known(g)) return false;
            tables[i].glyphs[cp] = g;
        }
        if (!take(in, tables[i].missing) || !known(tables[i].missing)) return false;
        uint32_t pairs = 0;
        // At most one entry for each ordered pair of glyphs, with one more glyph allowed for the
        // fallback: 208 glyphs permit 209 * 209 = 43681.
        if (!take(in, pairs) || uint64_t(pairs) > uint64_t(count + 1) * (count + 1)) return false;
        tables[i].kerns.resize(pairs);
        for (auto& k : tables[i].kerns)
            if (!take(in, k.first) || !take(in, k.second)) return false;
        // Unsorted, a lookup could miss pairs that are there.
        if (!std::is_sorted(tables[i].kerns.begin(), tables[i].kerns.end())) return false;
    }
    std::vector<uint8_t> pixels(size_t(w) * size_t(h));
    if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()))) return false;
    // Nothing can be rejected from here on, so faces, height and pixels change together.
    for (int i = 0; i < 2; ++i) {
        faces_[i].glyphs_ = std::move(tables[i].glyphs);
        faces_[i].missing_ = tables[i].missing;
        faces_[i].kerns_ = std::move(tables[i].kerns);
    }
    height_ = h;
    pixels_ = std::move(pixels);
    return true;
}

// Needs a built atlas whose pixels have not been released. The order of fields must match
// readCache exactly, as the file carries no labels.
bool FontAtlas::save(const std::string& path) const {
    // Written aside and renamed into place, so a killed game never leaves half a cache behind.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(kCacheMagic, 8);
        put(out, key_);
        put(out, int32_t(width_));
        put(out, int32_t(height_));
        for (auto& f : faces_) {
            put(out, uint32_t(f.glyphs_.size()));
            for (auto& [cp, g] : f.glyphs_) {
                put(out, cp);
                put(out, g);
            }
            put(out, f.missing_);
            put(out, uint32_t(f.kerns_.size()));
            for (auto& [key, kern] : f.kerns_) {
                put(out, key);
                put(out, kern);
            }
        }
        out.write(reinterpret_cast<const char*>(pixels_.data()), std::streamsize(pixels_.size()));
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    // The stream's scope has ended, so the file is closed before it is renamed.
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool FontAtlas::build(const std::string& regularPath, const std::string& boldPath, std::string& error,
                      const std::string& cacheFile, const std::string& prebuiltFile) {
    builtFresh_ = false;
    // The fonts are loaded even when a cache will serve: the key needs their bytes, and the line
    // metrics are not in the cache.
    if (!faces_[0].load(regularPath, error) || !faces_[1].load(boldPath, error)) return false;
    key_ = cacheKey(); // before the font files go
    if (!cacheFile.empty() || !prebuiltFile.empty()) {
        for (const std::string* file : {&cacheFile, &prebuiltFile})
            if (!file->empty() && readCache(*file, key_)) {
                for (auto& f : faces_)
                    f.dropFile();
                return true;
            }
    }
    std::vector<Bitmap> bitmaps;
    render(faces_[0], bitmaps);
    render(faces_[1], bitmaps);
    pack(bitmaps);
    for (auto& f : faces_) {
        // Comes after pack, which sets the fallback glyph whose index joins the pairs, and before
        // dropFile, which empties the font reader.
        f.readKerns();
        f.dropFile();
    }
    builtFresh_ = true;
    // The result is ignored: the atlas in memory is complete, and a failed write only means the
    // next start may have to draw it again.
    if (!cacheFile.empty()) save(cacheFile);
    return true;
}

} // namespace sky
