#include "app/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sky {

bool parseNumberStrtod(std::string_view text, double& out) {
    // strtod also takes leading spaces, a '+', hex, inf and nan: only what from_chars reads may reach it.
    if (text.empty() || text[0] == '+' || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
        return false;
    std::string s(text); // strtod reads up to a terminating zero
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // Out of range is too large or too small for any double; a subnormal result, which the C library also
    // flags, is taken as from_chars takes it.
    if (end != s.c_str() + s.size() || !std::isfinite(v) || (errno == ERANGE && v == 0)) return false;
    out = v;
    return true;
}

bool parseNumber(std::string_view text, double& out) {
#ifdef __EMSCRIPTEN__
    return parseNumberStrtod(text, out); // this libc++ has from_chars for integers only
#else
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
#endif
}

} // namespace sky
