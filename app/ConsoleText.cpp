/*
 * Makes arbitrary text printable on one line: both public functions pass each character through
 * one escaper, and only the quoting one escapes quotes and backslashes too.
 */
#include "app/ConsoleText.h"

#include <cstdio>

namespace sky {

namespace {

// Counts input bytes before escaping, so 64 control bytes can still answer as 256 characters.
constexpr size_t kEchoLimit = 64;

void appendEscaped(std::string& out, char c, bool quoting) {
    // Where char is signed, UTF-8 bytes are negative and would otherwise pass for control
    // characters below 0x20.
    auto u = static_cast<unsigned char>(c);
    if (c == '\n')
        out += "\\n";
    else if (c == '\t')
        out += "\\t";
    else if (c == '\r')
        out += "\\r";
    else if (u < 0x20 || u == 0x7f) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(u));
        out += buf;
    } else if (quoting && (c == '"' || c == '\\')) {
        out += '\\';
        out += c;
    } else
        out += c;
}

} // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        appendEscaped(out, c, false);
    return out;
}

std::string quoteInput(std::string_view text) {
    bool cut = text.size() > kEchoLimit;
    // When cut, text[keep] is the first byte dropped: a character on bytes 63 to 65 moves keep
    // from 64 to 63.
    size_t keep = cut ? kEchoLimit : text.size();
    // Never split a UTF-8 character: back off over its continuation bytes.
    while (cut && keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
        --keep;
    std::string out = "\"";
    for (char c : text.substr(0, keep))
        appendEscaped(out, c, true);
    return out + (cut ? "\"..." : "\"");
}

} // namespace sky
