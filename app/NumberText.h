#pragma once
#include <string_view>

namespace sky {

// A number as the console takes it: the whole text is one finite decimal number, with nothing before or
// after it (no spaces, no '+', no hex, no inf or nan). False leaves `out` unchanged.
bool parseNumber(std::string_view text, double& out);

// The same with the C library's strtod, for a standard library without from_chars for double (the browser
// build's). parseNumber uses it there; on the desktop only the tests call it, to keep both alike.
bool parseNumberStrtod(std::string_view text, double& out);

} // namespace sky
