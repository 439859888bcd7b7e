#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

struct JsonField;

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
    std::vector<JsonNode> items;   // Array
    std::vector<JsonField> fields; // Object, in file order

    bool isNumber() const { return kind == Kind::Int || kind == Kind::Float; }
    const JsonNode* find(std::string_view key) const;
    const char* kindName() const;
};

struct JsonField {
    std::string key;
    JsonNode value;
};

// Arrays and objects nest at most this deep: far more than any scene needs, and few enough that walking
// the tree by recursion stays well inside the stack.
constexpr int kMaxJsonDepth = 256;

// Parses `text`. On failure returns false with `error` holding "line L[, column C]: reason".
bool parseJson(std::string_view text, JsonNode& out, std::string& error);

} // namespace sky
