#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sky {

inline constexpr uint32_t kReplacementChar = 0xFFFD;

// Reads the code point at `at` and moves past it. Malformed bytes (stray continuation bytes, overlong or
// cut-off sequences, surrogates) come out as one U+FFFD each, so broken text still shows where it broke.
uint32_t nextCodepoint(std::string_view text, size_t& at);

} // namespace sky
