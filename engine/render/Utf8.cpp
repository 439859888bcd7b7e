/*
 * Decodes UTF-8 one code point at a time, advancing by at least one byte per call so that a loop
 * over any text ends.
 */
#include "engine/render/Utf8.h"

namespace sky {

// `at` must be below s.size(): the first byte is read unchecked.
uint32_t nextCodepoint(std::string_view s, size_t& at) {
    auto byte = [&](size_t i) { return uint8_t(s[i]); };
    uint8_t b0 = byte(at++);
    if (b0 < 0x80) return b0;
    int extra;
    uint32_t cp, minimum;
    if ((b0 & 0xE0) == 0xC0)
        extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    else if ((b0 & 0xF0) == 0xE0)
        extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    else if ((b0 & 0xF8) == 0xF0)
        extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    else
        return kReplacementChar;
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks a sequence is not consumed: after E2 41 gives a replacement, the 41
        // is read next as "A".
        if (at >= s.size() || (byte(at) & 0xC0) != 0x80) return kReplacementChar;
        cp = (cp << 6) | (byte(at++) & 0x3F);
    }
    // Each length has a smallest value it may encode, so C0 80, which decodes to 0, is refused as
    // overlong.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacementChar;
    return cp;
}

} // namespace sky
