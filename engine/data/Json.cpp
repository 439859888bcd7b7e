/*
 * Turns JSON text into a tree of JsonNode values that carry line numbers. nlohmann's SAX parser
 * reads characters through an iterator that counts newlines, and calls Builder for each value, key
 * and bracket. Builder hangs each value in the tree at the place its stack of open containers
 * points to, and stamps it with the current count. A callback that returns false stops the parse,
 * and parseJson then hands back the error instead of a tree.
 */
#include "engine/data/Json.h"

#include <iterator>

#include <nlohmann/json.hpp>

namespace sky {

namespace {

// Counts lines as nlohmann's lexer pulls characters, so SAX events know where they are.
struct LineCountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    // Points to a counter shared by all copies of the iterator, so the count moves on whichever
    // copy the parser advances.
    int* line = nullptr;

    reference operator*() const { return *p; }
    LineCountingIterator& operator++() {
        if (*p == '\n') ++*line;
        ++p;
        return *this;
    }
    LineCountingIterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
    }
    bool operator==(const LineCountingIterator& o) const { return p == o.p; }
    bool operator!=(const LineCountingIterator& o) const { return p != o.p; }
};

class Builder : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit Builder(const int& line) : line_(line) {}
    JsonNode root;
    std::string error;

    bool null() override { return value(JsonNode::Kind::Null); }
    bool boolean(bool v) override {
        JsonNode& n = put(JsonNode::Kind::Bool);
        n.boolean = v;
        return true;
    }
    bool number_integer(number_integer_t v) override {
        JsonNode& n = put(JsonNode::Kind::Int);
        // Both fields are set, so a reader that wants a float can take an integer too: 5 gives
        // integer 5 and number 5.0.
        n.integer = v;
        n.number = double(v);
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
        // The parser reports non-negative integers here. Those that fit become Int;
        // 9223372036854775808, one past the int64_t maximum, becomes a Float and keeps only a
        // double's precision.
        if (v > uint64_t(INT64_MAX)) return number_float(double(v), "");
        return number_integer(int64_t(v));
    }
    bool number_float(number_float_t v, const string_t&) override {
        JsonNode& n = put(JsonNode::Kind::Float);
        n.number = v;
        return true;
    }
    bool string(string_t& v) override {
        put(JsonNode::Kind::String).text = std::move(v);
        return true;
    }
    bool binary(binary_t&) override { return value(JsonNode::Kind::Null); }
    bool start_object(std::size_t) override { return open(JsonNode::Kind::Object); }
    bool key(string_t& k) override {
        JsonNode* obj = stack_.back();
        // The SAX parser passes repeated keys through, so they are refused here; otherwise find()
        // would return the first and hide the second.
        for (auto& f : obj->fields)
            if (f.key == k) {
                error = "line " + std::to_string(line_) + ": the key \"" + k + "\" appears twice";
                return false;
            }
        // The field starts with an empty value, which the next put() fills in.
        obj->fields.push_back({std::move(k), JsonNode{}});
        pendingKey_ = true;
        return true;
    }
    bool end_object() override {
        // Only the pointer goes; the finished node stays in its parent.
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(JsonNode::Kind::Array); }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        // nlohmann's message starts with "[json.exception.parse_error.101] parse error at line 3, ...".
        // Others (a number too large for a double) name no place: give them the line.
        auto at = error.find("at line");
        if (at != std::string::npos)
            error = error.substr(at + 3);
        else
            error = "line " + std::to_string(line_) + ": " + withoutPrefix(error);
        return false;
    }

  private:
    static std::string withoutPrefix(const std::string& what) {
        auto end = what.find("] ");
        return what.starts_with("[json.exception") && end != std::string::npos ? what.substr(end + 2) : what;
    }
    bool open(JsonNode::Kind k) {
        // Tested before the node is added: with 256 containers open, one more is refused.
        if (stack_.size() >= size_t(kMaxJsonDepth)) {
            error = "line " + std::to_string(line_) + ": lists and objects nest deeper than " +
                    std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        stack_.push_back(&put(k));
        return true;
    }
    bool value(JsonNode::Kind k) {
        put(k);
        return true;
    }
    // Places a new value where the parser is: the root, the next array item, or the pending key.
    JsonNode& put(JsonNode::Kind k) {
        // The reference returned for an array item holds only until the next item is added, as the
        // list may then move its contents.
        JsonNode* n;
        if (stack_.empty())
            n = &root;
        else if (stack_.back()->kind == JsonNode::Kind::Array)
            n = &stack_.back()->items.emplace_back();
        else
            n = &stack_.back()->fields.back().value;
        pendingKey_ = false;
        n->kind = k;
        n->line = line_;
        return *n;
    }
    // Refers to the counter in parseJson, which the iterator moves on during the parse.
    const int& line_;
    // Containers still open, outermost first. A container's list grows only while it is on top,
    // after its children have been popped, so the pointers below stay valid.
    std::vector<JsonNode*> stack_;
    bool pendingKey_ = false;
};

} // namespace

const JsonNode* JsonNode::find(std::string_view key) const {
    // A node that is not an object has no fields and so gives nullptr.
    for (auto& f : fields)
        if (f.key == key) return &f.value;
    return nullptr;
}

// The words carry their article to fit after "found", as in "expected a number, found a text".
const char* JsonNode::kindName() const {
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "true/false";
    case Kind::Int:
        return "an integer";
    case Kind::Float:
        return "a number";
    case Kind::String:
        return "a text";
    case Kind::Array:
        return "a list";
    case Kind::Object:
        return "an object";
    }
    return "?";
}

bool parseJson(std::string_view text, JsonNode& out, std::string& error) {
    int line = 1;
    Builder builder(line);
    LineCountingIterator first{text.data(), &line}, last{text.data() + text.size(), &line};
    // The last two arguments make anything but whitespace after the first value an error, and
    // refuse comments.
    bool ok =
        nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false);
    if (!ok) {
        error = builder.error.empty() ? "line " + std::to_string(line) + ": not valid JSON" : builder.error;
        return false;
    }
    // `out` is written only on success, so a failed parse leaves the caller's node as it was.
    out = std::move(builder.root);
    return true;
}

} // namespace sky
