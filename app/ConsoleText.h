#pragma once
#include <string>
#include <string_view>

namespace sky {

// Control characters (and DEL) as \n, \t, \r or \xNN, so an answer stays one line whatever was typed.
std::string escapeControls(std::string_view text);

// Typed input as an answer shows it: in double quotes, at most its first 64 characters (then "..." after the
// closing quote), with control characters, quotes and backslashes escaped. A 100 MB line answers in one short
// line.
std::string quoteInput(std::string_view text);

} // namespace sky
