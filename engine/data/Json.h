#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sky {

// A parsed JSON value that remembers the line it starts on, so every scene-data error can name its line.
struct JsonNode {
    enum class Kind { Null, Bool, Int, Float, String, Array, Object };
    Kind kind = Kind::Null;
    int line = 0;
    uint16_t file = 0; // which file it came from, as the scene loader numbers them
    bool boolean = false;
    int64_t integer = 0;
    double number = 0; // set for Int and Float
    std::string text;
    std::vector<JsonNode> items;                          // Array
    std::vector<std::pair<std::string, JsonNode>> fields; // Object, in file order

    bool isNumber() const { return kind == Kind::Int || kind == Kind::Float; }
    const JsonNode* find(std::string_view key) const;
    const char* kindName() const;
};

// Parses `text`. On failure returns false with `error` holding "line L, column C: reason".
bool parseJson(std::string_view text, JsonNode& out, std::string& error);

} // namespace sky
