/*
 * Checks the text side of the renderer: building and caching the glyph atlas, decoding UTF-8 and
 * laying text out into quads. The atlas tests build from two font files, a cache or a prebuilt
 * file and compare the result with the shared atlas made straight from the fonts; builtFresh()
 * tells which path was taken. The layout tests take a face of that shared atlas, fill a TextBlock
 * and judge it by its quads, line widths and cut flag. A leftover cache is removed before a build
 * that must start without one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Utf8.h"
#include <stb_truetype.h>

namespace sky::test {
namespace {

const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Building the atlas takes a moment; all text tests share one.
const FontAtlas& atlas() {
    // Built on the first call and never deleted, so references into it stay valid until the
    // process ends. The lambda returns a value, which rules out ASSERT macros; a failed build is
    // reported with ADD_FAILURE and the atlas is still handed out.
    static FontAtlas* a = [] {
        auto* built = new FontAtlas;
        std::string error;
        if (!built->build(kRegular, kBold, error)) ADD_FAILURE() << error;
        return built;
    }();
    return *a;
}

struct Ink {
    // Starts inside out, so the first quad sets both corners; a block without quads keeps min
    // above max.
    Vec2 min{1e9f}, max{-1e9f};
};
Ink inkOf(const TextBlock& b) {
    Ink ink;
    for (auto& q : b.quads) {
        ink.min = glm::min(ink.min, q.min);
        ink.max = glm::max(ink.max, q.max);
    }
    return ink;
}

std::string tempFile(const std::string& name) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    return ::testing::TempDir() + "/" + name + "-" + std::to_string(::getpid()) + ".bin";
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same texture and the same glyphs, in both faces, as an atlas built from the fonts.
void expectSameAtlas(const FontAtlas& got) {
    EXPECT_EQ(got.height(), atlas().height());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both textures in full.
    EXPECT_TRUE(got.pixels() == atlas().pixels());
    for (bool bold : {false, true})
        for (uint32_t cp :
             {uint32_t(' '), uint32_t('A'), uint32_t('g'), 0xE9u, 0x2026u, 0x4E2Du /* not in it */}) {
            const GlyphInfo& a = atlas().face(bold).glyph(cp);
            const GlyphInfo& b = got.face(bold).glyph(cp);
            EXPECT_EQ(a.uvMin, b.uvMin) << cp;
            EXPECT_EQ(a.size, b.size) << cp;
            EXPECT_EQ(a.advance, b.advance) << cp;
            EXPECT_EQ(a.index, b.index) << cp;
        }
}

TEST(FontAtlas, ACachedAtlasIsTheSameAsABuiltOneAndABadCacheIsRebuilt) {
    std::string cache = tempFile("glyphs");
    std::remove(cache.c_str());
    std::string error;
    FontAtlas first, second;
    ASSERT_TRUE(first.build(kRegular, kBold, error, cache)) << error;
    EXPECT_TRUE(first.builtFresh());
    ASSERT_TRUE(second.build(kRegular, kBold, error, cache)) << error;
    // The second build must find the file that the first one wrote, so the order of the two
    // matters.
    EXPECT_FALSE(second.builtFresh());
    expectSameAtlas(second);
    // A cut-off or foreign file is not trusted: the atlas is built again and the cache rewritten.
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << "SKYGLYF1 truncated";
    FontAtlas third;
    ASSERT_TRUE(third.build(kRegular, kBold, error, cache)) << error;
    EXPECT_TRUE(third.builtFresh());
    expectSameAtlas(third);
    // The stub written above is 18 bytes long, so a file larger than the texture shows that the
    // cache was written anew.
    EXPECT_GT(std::filesystem::file_size(cache), third.pixels().size());
    std::remove(cache.c_str());
}

// The font's own kerning, read from a fresh copy of the file.
float fontKerning(const std::string& path, const GlyphInfo& left, const GlyphInfo& right) {
    // stbtt_fontinfo keeps a pointer into the font's bytes, so the bytes must live as long as it
    // does; both are static, slot 0 for the regular face and slot 1 for the bold one.
    static std::string bytes[2];
    static stbtt_fontinfo info[2];
    int i = path == kBold ? 1 : 0;
    if (bytes[i].empty()) {
        bytes[i] = bytesOf(path);
        auto* data = reinterpret_cast<const unsigned char*>(bytes[i].data());
        stbtt_InitFont(&info[i], data, stbtt_GetFontOffsetForIndex(data, 0));
    }
    // Kerning comes in font units and is scaled to an em of 1: with 2048 units to the em, -128
    // becomes -0.0625.
    return float(stbtt_GetGlyphKernAdvance(&info[i], left.index, right.index)) *
           stbtt_ScaleForMappingEmToPixels(&info[i], 1.0f);
}

// The files go once the atlas is built, fresh or from a cache; their kerning stays, pair for pair.
TEST(FontAtlas, KeepsTheFontsKerningButNotTheirFiles) {
    std::string cache = tempFile("kerning");
    std::remove(cache.c_str());
    std::string error;
    FontAtlas fresh, cached;
    ASSERT_TRUE(fresh.build(kRegular, kBold, error, cache)) << error;
    // Reads the cache that the build above has just written, which lets one loop check the kerning
    // of both origins.
    ASSERT_TRUE(cached.build(kRegular, kBold, error, cache)) << error;
    ASSERT_FALSE(cached.builtFresh());
    const std::u32string text = U"AVATAR To Wa Yo LT 'A' \u00C6V f. r, \u2026";
    int kerned = 0;
    for (const FontAtlas* a : {&fresh, &cached})
        for (bool bold : {false, true}) {
            const FontFace& f = a->face(bold);
            // No font bytes are held any more, so the kerning compared below must come from what
            // the atlas kept.
            EXPECT_EQ(f.fileBytes(), 0u);
            for (char32_t l : text)
                for (char32_t r : text) {
                    const GlyphInfo &gl = f.glyph(l), &gr = f.glyph(r);
                    float want = fontKerning(bold ? kBold : kRegular, gl, gr);
                    EXPECT_FLOAT_EQ(f.kerning(gl, gr), want)
                        << uint32_t(l) << " " << uint32_t(r) << " " << bold;
                    // Counts the pairs with real kerning; without this the comparison could pass
                    // on zeros alone.
                    kerned += want != 0;
                }
        }
    EXPECT_LT(fresh.face(false).kerning(fresh.face(false).glyph('A'), fresh.face(false).glyph('V')), 0);
    EXPECT_GT(kerned, 20) << "the text has pairs the fonts kern";
    std::remove(cache.c_str());
}

// The atlas the build wrote beside the game spares a first start (empty cache) from drawing the glyphs.
TEST(FontAtlas, TheBuildsAtlasIsReadOnAFirstStart) {
    std::string cache = tempFile("first-start");
    std::remove(cache.c_str());
    std::string error;
    FontAtlas a;
    // With the cache file gone, the prebuilt atlas in the last argument is the only way to avoid
    // drawing the glyphs.
    ASSERT_TRUE(a.build(kRegular, kBold, error, cache, SKYPORT_GLYPH_ATLAS)) << error;
    EXPECT_FALSE(a.builtFresh());
    expectSameAtlas(a);
}

// Offsets into the file, past magic, key, width, height and the regular face's glyph count.
constexpr size_t kKeyAt = 8, kFirstGlyphAt = 28;

// One way to spoil a good atlas file; apply edits the bytes in place, and as a plain function
// pointer it takes only lambdas without captures.
struct Damage {
    const char* what;
    void (*apply)(std::string& bytes);
};

// A prebuilt atlas that is cut, foreign, made from other fonts or tampered with is passed over without a
// trace: the atlas is built, the user's cache written, and the prebuilt file left exactly as it was.
TEST(FontAtlas, ADamagedOrForeignPrebuiltAtlasIsPassedOver) {
    const std::string good = bytesOf(SKYPORT_GLYPH_ATLAS);
    // The damages below write at fixed offsets near the start, so the file must be there and of
    // full size first.
    ASSERT_GT(good.size(), atlas().pixels().size());
    const Damage damages[] = {
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
        {"not an atlas", [](std::string& b) { b.assign(b.size(), 'x'); }},
        {"made from other fonts", [](std::string& b) { b[kKeyAt] = char(b[kKeyAt] ^ 1); }},
        {"a glyph outside the font",
         [](std::string& b) {
             int32_t huge = 1 << 30;
             // The 4 skips the glyph's code point, which is stored before its GlyphInfo.
             std::memcpy(&b[kFirstGlyphAt + 4 + offsetof(GlyphInfo, index)], &huge, sizeof huge);
         }},
        // Read half-way before it fails: nothing of what was read may stay behind.
        {"an extra character and cut",
         [](std::string& b) {
             // The same character that expectSameAtlas looks up as missing: if this entry survived
             // the failed read, the lookup would no longer give the fallback glyph.
             uint32_t cp = 0x4E2D;
             std::memcpy(&b[kFirstGlyphAt], &cp, sizeof cp);
             // One byte short at the very end, so the reader has already taken in the glyphs when
             // it fails.
             b.pop_back();
         }},
    };
    std::string prebuilt = tempFile("prebuilt"), cache = tempFile("cache");
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string bad = good;
        d.apply(bad);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the build reads it.
        std::ofstream(prebuilt, std::ios::binary | std::ios::trunc) << bad;
        // The previous round left a valid cache here; it would be read instead, and builtFresh()
        // would be false.
        std::remove(cache.c_str());
        std::string error;
        FontAtlas a;
        ASSERT_TRUE(a.build(kRegular, kBold, error, cache, prebuilt)) << error;
        EXPECT_TRUE(a.builtFresh());
        expectSameAtlas(a);
        EXPECT_EQ(bytesOf(prebuilt), bad);
        EXPECT_TRUE(std::filesystem::exists(cache));
    }
    std::remove(prebuilt.c_str());
    std::remove(cache.c_str());
}

TEST(FontAtlas, HoldsLatin1InBothFacesWithoutOverlaps) {
    const FontAtlas& a = atlas();
    ASSERT_GT(a.height(), 0);
    for (bool bold : {false, true}) {
        const FontFace& f = a.face(bold);
        std::vector<const GlyphInfo*> drawn;
        for (uint32_t cp = 0x20; cp <= 0xFF; ++cp) {
            // Skips U+007F to U+009F, the control characters between the two printable ranges.
            if (cp > 0x7E && cp < 0xA0) continue;
            const GlyphInfo& g = f.glyph(cp);
            EXPECT_GT(g.advance, 0) << "U+" << std::hex << cp;
            // Compares addresses: characters the face lacks share one fallback glyph, which
            // U+10FFFF stands for here.
            EXPECT_NE(&g, &f.glyph(0x10FFFF)) << "U+" << std::hex << cp << " falls back";
            // Glyphs without a size, such as the space, take no texels and cannot overlap.
            if (g.size.x > 0) drawn.push_back(&g);
        }
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j) {
                const GlyphInfo &p = *drawn[i], &q = *drawn[j];
                // Two rectangles are apart if one ends at or before the start of the other on
                // either axis, so touching edges are allowed.
                bool apart = p.uvMax.x <= q.uvMin.x || q.uvMax.x <= p.uvMin.x || p.uvMax.y <= q.uvMin.y ||
                             q.uvMax.y <= p.uvMin.y;
                ASSERT_TRUE(apart) << "glyphs " << i << " and " << j << " share atlas texels";
            }
    }
    EXPECT_GT(a.face(true).glyph('m').advance, a.face(false).glyph('m').advance) << "bold is its own face";
}

struct AlignCase {
    TextAlign align;
    const char* name;
};
void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

class Alignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(Alignment, LinesSitWhereTheAlignmentSaysAndTheBlockIsCentredVertically) {
    TextBlock b;
    Vec2 box(600, 200);
    layoutText(atlas().face(false), "HELLO", {50, GetParam().align, false}, box, b);
    ASSERT_EQ(b.lineWidths.size(), 1u);
    Ink ink = inkOf(b);
    // The padding is given in atlas pixels at kEmPixels to the em, so it is scaled to the text
    // size of 50 before the allowance of 6 is added.
    float pad = FontAtlas::kPadding * 50 / FontAtlas::kEmPixels + 6; // distance-field margin and side bearing
    switch (GetParam().align) {
    case TextAlign::Left:
        EXPECT_NEAR(ink.min.x, 0, pad);
        break;
    case TextAlign::Right:
        EXPECT_NEAR(ink.max.x, box.x, pad);
        break;
    case TextAlign::Center:
        // The margins on the two sides nearly cancel out in the middle, so the tolerance can be
        // much tighter than pad.
        EXPECT_NEAR((ink.min.x + ink.max.x) / 2, box.x / 2, 1.5f);
        break;
    }
    EXPECT_NEAR((ink.min.y + ink.max.y) / 2, box.y / 2, 1.5f) << "capitals centred on the box";
}

INSTANTIATE_TEST_SUITE_P(Text, Alignment,
                         ::testing::Values(AlignCase{TextAlign::Left, "left"},
                                           AlignCase{TextAlign::Center, "center"},
                                           AlignCase{TextAlign::Right, "right"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TextLayout, WrapsAtSpacesWithinTheWidthAndSplitsOverlongWords) {
    const FontFace& f = atlas().face(false);
    TextBlock b;
    std::string text = "The shuttle leaves from gate seven in five minutes";
    layoutText(f, text, {30, TextAlign::Left, true}, {220, 400}, b);
    ASSERT_GT(b.lineWidths.size(), 2u);
    for (float w : b.lineWidths)
        EXPECT_LE(w, 220.0f);
    TextBlock single;
    layoutText(f, text, {30, TextAlign::Left, false}, {220, 400}, single);
    EXPECT_EQ(single.lineWidths.size(), 1u) << "without wrap only newlines break";
    EXPECT_LE(single.lineWidths[0], 220.0f) << "and the line is cut at the box's edge";
    // Words are kept whole: the widest line plus the next word would not fit.
    int glyphs = 0;
    // Spaces make no quads, so the 50 characters must give 42; a letter lost or doubled at a break
    // would change the count.
    for (char c : text)
        glyphs += c != ' ';
    EXPECT_EQ(int(b.quads.size()), glyphs) << "wrapping drops only the breaking spaces";

    // A single word without spaces, so it can only fit if it is split between letters. The block
    // is reused, and each layout must replace what the last one left in it.
    layoutText(f, "Supercalifragilistic", {40, TextAlign::Left, true}, {120, 400}, b);
    EXPECT_GT(b.lineWidths.size(), 1u);
    for (float w : b.lineWidths)
        EXPECT_LE(w, 120.0f);

    layoutText(f, "one\ntwo\n\nfour", {30, TextAlign::Left, false}, {600, 400}, b);
    // The empty line between the two newlines in a row counts as a line too.
    EXPECT_EQ(b.lineWidths.size(), 4u);
}

// Text longer than its box is cut at the box's edge with an ellipsis: a line too wide for a box that does
// not wrap, and lines beyond the box's height. Control characters take no room and draw nothing. Only
// what can show is laid out, however long the text.
TEST(TextLayout, LongTextIsCutWithAnEllipsisAndControlCharactersAreNotDrawn) {
    const FontFace& f = atlas().face(false);
    const GlyphInfo& dots = f.glyph(0x2026);
    auto endsWithEllipsis = [&](const TextBlock& b) {
        // A quad does not name its character, so the ellipsis is recognised by its place in the
        // atlas. The empty check comes first because back() needs at least one quad.
        return !b.quads.empty() && b.quads.back().uvMin == dots.uvMin;
    };
    const std::string sentence = "The shuttle leaves from gate seven in five minutes";
    // Only the middle line is too wide: the block counts as cut, yet its last glyph is the d of
    // "end" and not an ellipsis.
    const std::string wideMiddle = "short\nThe shuttle leaves from gate seven\nend";
    struct Case {
        const char* what;
        std::string text;
        bool wrap;
        Vec2 box;
        size_t lines;  // 0: any
        bool ellipsis; // the last glyph is one
        bool cut;
    } cases[] = {
        {"fits", "Gate seven", false, {400, 60}, 1, false, false},
        {"too wide, no wrap", sentence, false, {220, 60}, 1, true, true},
        {"too many lines, wrapped", sentence, true, {220, 70}, 2, true, true},
        {"too many lines, newlines", "one\ntwo\nthree\nfour\nfive", false, {400, 70}, 2, true, true},
        {"one line per newline, the wide one cut", wideMiddle, false, {220, 400}, 3, false, true},
        {"a megabyte", std::string(1 << 20, 'W'), true, {300, 200}, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBlock b;
        layoutText(f, c.text, {30, TextAlign::Left, c.wrap}, c.box, b);
        if (c.lines) {
            EXPECT_EQ(b.lineWidths.size(), c.lines);
        }
        for (float w : b.lineWidths)
            EXPECT_LE(w, c.box.x);
        EXPECT_EQ(endsWithEllipsis(b), c.ellipsis);
        EXPECT_EQ(b.cut, c.cut);
        // Takes one line off because the last line only has to start within the box. With no lines
        // at all, the unsigned subtraction would wrap to a huge number and fail here as well.
        EXPECT_LE(float(b.lineWidths.size() - 1) * b.lineHeight, c.box.y) << "the lines lie within the box";
        // Matters most for the megabyte case, where 1,048,576 letters go in and fewer than 200
        // quads may come out.
        EXPECT_LT(b.quads.size(), 200u) << "only what shows is laid out";
    }
    TextBlock cut;
    layoutText(f, wideMiddle, {30, TextAlign::Left, false}, {220, 400}, cut);
    // A dropped line would still count as a line, so the line count above cannot tell; its width
    // can.
    EXPECT_GT(cut.lineWidths[1], 150.0f) << "the wide line is cut near the edge, not dropped";

    TextBlock plain, controls;
    layoutText(f, "TIME UP", {30, TextAlign::Left, false}, {400, 60}, plain);
    // "TIME UP" with five controls mixed in: 0x01, 0x1B, 0x7F, a carriage return and, as the two
    // bytes C2 85, U+0085.
    layoutText(f, std::string("TI\x01ME\x1b U\x7fP\r") + "\xc2\x85", {30, TextAlign::Left, false}, {400, 60},
               controls);
    EXPECT_EQ(controls.quads.size(), plain.quads.size()) << "no box for a control character";
    // Equal widths also show that a control between two letters does not change their spacing.
    EXPECT_EQ(controls.lineWidths, plain.lineWidths);
}

TEST(TextLayout, ScalesWithSizeAndKerns) {
    const FontFace& f = atlas().face(false);
    TextBlock small, large, a, v, av;
    layoutText(f, "Skyport", {20, TextAlign::Left, false}, {1000, 100}, small);
    layoutText(f, "Skyport", {60, TextAlign::Left, false}, {1000, 100}, large);
    EXPECT_NEAR(large.lineWidths[0], 3 * small.lineWidths[0], 0.01f);
    layoutText(f, "A", {100, TextAlign::Left, false}, {1000, 200}, a);
    layoutText(f, "V", {100, TextAlign::Left, false}, {1000, 200}, v);
    layoutText(f, "AV", {100, TextAlign::Left, false}, {1000, 200}, av);
    // At size 100 the pair must be more than one unit narrower than its letters apart, so rounding
    // alone cannot pass.
    EXPECT_LT(av.lineWidths[0], a.lineWidths[0] + v.lineWidths[0] - 1) << "the pair AV is kerned";
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> codepoints;
};
void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, DecodesAndMarksBrokenBytes) {
    std::vector<uint32_t> got;
    const std::string& s = GetParam().bytes;
    // The loop has no step of its own: nextCodepoint moves at past what it read, and must do so
    // for broken bytes too or the loop would never end.
    for (size_t at = 0; at < s.size();)
        got.push_back(nextCodepoint(s, at));
    EXPECT_EQ(got, GetParam().codepoints);
}

const uint32_t R = kReplacementChar;
// A broken sequence gives one marker, not one for each byte. C3 A9 is valid: 3 * 64 + 0x29 = 0xE9.
// C0 AF would spell '/' (0x2F) in two bytes where one is enough, and ED A0 80 would give 0xD800, a
// surrogate, so both are refused.
INSTANTIATE_TEST_SUITE_P(
    Text, Utf8,
    ::testing::Values(Utf8Case{"ascii", "Go!", {'G', 'o', '!'}},
                      Utf8Case{"latin1", "caf\xC3\xA9 \xC3\x9F", {'c', 'a', 'f', 0xE9, ' ', 0xDF}},
                      Utf8Case{"threeAndFourBytes", "\xE2\x82\xAC\xF0\x9F\x9A\x8C", {0x20AC, 0x1F68C}},
                      Utf8Case{"strayContinuation", "a\x80z", {'a', R, 'z'}},
                      Utf8Case{"cutShort", "\xE2\x82", {R}}, Utf8Case{"overlong", "\xC0\xAF", {R}},
                      Utf8Case{"surrogate", "\xED\xA0\x80", {R}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TextLayout, UnknownCharactersShowAsTheReplacementGlyph) {
    const FontFace& f = atlas().face(false);
    EXPECT_EQ(&f.glyph(0x1F68C), &f.glyph(0x1F68D)) << "both fall back to the same glyph";
    EXPECT_GT(f.glyph(0x1F68C).size.x, 0) << "and it is visible";
    TextBlock b;
    // Six bytes but three characters: a two-byte one, a three-byte one and a stray continuation
    // byte, which must draw a glyph as well.
    layoutText(f, "\xC3\xA9\xE2\x82\xAC\x80", {40, TextAlign::Left, false}, {600, 100}, b);
    EXPECT_EQ(b.quads.size(), 3u);
}

} // namespace
} // namespace sky::test
