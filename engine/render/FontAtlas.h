#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

struct stbtt_fontinfo;

namespace sky {

struct GlyphInfo {
    Vec2 uvMin{0.0f}, uvMax{0.0f}; // in the atlas texture
    Vec2 offset{0.0f};             // bitmap's top-left from the pen on the baseline, em units, y down
    Vec2 size{0.0f};               // bitmap size, em units (0 for blanks)
    float advance = 0;             // em units
    int index = 0;                 // glyph in the font, for kerning
};

// One typeface in the atlas: metrics in em units (a font size in pixels is the em in pixels).
class FontFace {
  public:
    FontFace();
    ~FontFace();
    FontFace(FontFace&&) noexcept;

    bool load(const std::string& path, std::string& error);
    // The glyph for a code point; characters the atlas lacks show as the replacement glyph.
    const GlyphInfo& glyph(uint32_t codepoint) const;
    // From the face's table of the atlas's pairs: the font file itself is not kept once the atlas is built.
    float kerning(const GlyphInfo& left, const GlyphInfo& right) const;
    // The bytes of the font file still held (none once the atlas is built).
    size_t fileBytes() const { return file_.size(); }

    float ascent = 0, descent = 0, lineGap = 0; // descent is negative
    float capHeight = 0;                        // height of capitals, for centring text on its box

  private:
    friend class FontAtlas;
    std::vector<unsigned char> file_;
    std::unique_ptr<stbtt_fontinfo> info_;
    float emScale_ = 0; // font units to em
    std::unordered_map<uint32_t, GlyphInfo> glyphs_;
    GlyphInfo missing_;
    // The atlas's glyph pairs whose kerning is not 0, sorted by pairKey; em units.
    std::vector<std::pair<uint32_t, float>> kerns_;
    static uint32_t pairKey(int left, int right) { return uint32_t(left) << 16 | uint32_t(right & 0xFFFF); }
    void readKerns();
    void dropFile();
};

// Signed-distance glyphs of the regular and the bold face in one single-channel texture, built once:
// the text shader turns distances into a crisp edge at any size.
class FontAtlas {
  public:
    static constexpr float kEmPixels = 40; // glyph size in the atlas
    static constexpr int kPadding = 5;     // distance field reach outside the outline, atlas pixels
    static constexpr float kOnEdge = 128;  // texel value on the outline
    static constexpr float kDistanceScale = kOnEdge / kPadding; // texel value per atlas pixel of distance

    // Building the distance fields takes over a hundred milliseconds; with a `cacheFile` the result is kept
    // there and read back on later starts, as long as the fonts and the atlas settings are the same. A
    // `prebuiltFile` (made by the build, see `save`) is tried next and only ever read, so a first start needs
    // no build either; a file that does not match is passed over.
    bool build(const std::string& regularPath, const std::string& boldPath, std::string& error,
               const std::string& cacheFile = "", const std::string& prebuiltFile = "");
    // Writes the built atlas in the cache format, keyed by its fonts. False if the file cannot be written.
    bool save(const std::string& path) const;
    // Whether the last `build` drew the glyphs itself rather than reading a cached or prebuilt atlas.
    bool builtFresh() const { return builtFresh_; }
    const FontFace& face(bool bold) const { return faces_[bold ? 1 : 0]; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Lets go of the pixels once the texture holds them (a megabyte); the glyph tables stay for layout.
    // A context lost in the browser restarts the page, which builds the atlas again.
    void releasePixels() { std::vector<uint8_t>().swap(pixels_); }

  private:
    struct Bitmap {
        FontFace* face;
        uint32_t codepoint;
        int w, h;
        std::vector<uint8_t> pixels;
    };
    void render(FontFace& face, std::vector<Bitmap>& out);
    void pack(std::vector<Bitmap>& bitmaps);
    uint64_t cacheKey() const;
    bool readCache(const std::string& path, uint64_t key);

    FontFace faces_[2];
    uint64_t key_ = 0; // cacheKey() of the fonts built from
    int width_ = 1024, height_ = 0;
    std::vector<uint8_t> pixels_;
    bool builtFresh_ = false;
};

} // namespace sky
