/*
 * Converts JSON nodes to typed values and keeps the first error met, with its file, line and
 * object path. Readers report through fail() and return false, so callers can simply stop.
 * References to other objects cannot be followed while objects are still being created, so they
 * are queued: resolveReferences looks up their paths and calls their callbacks, and runLate then
 * does the work those callbacks put off. Both queues stop as soon as an error is recorded.
 */
#include "engine/data/ParseContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace sky {

void ParseContext::fail(const JsonNode& at, ObjectId object, std::string_view what) {
    // An object id of 0 means there is no object to name, and the path is left out of the message.
    fail(at, object ? engine_.world().path(object) : std::string(), what);
}

void ParseContext::fail(const JsonNode& at, const std::string& objectPath, std::string_view what) {
    // A non-empty error_ is also what failed() tests, so the first message stays until the context
    // is gone.
    if (!error_.empty()) return;
    std::string file = at.file < files_.size() ? files_[at.file] : "?";
    // The result reads like "level.json:12: /Root/Child: expected a number, found a text". A file
    // number outside the list shows as "?".
    error_ = file + ":" + std::to_string(at.line) + ": ";
    if (!objectPath.empty()) error_ += objectPath + ": ";
    error_ += what;
}

bool ParseContext::readFloat(const JsonNode& n, ObjectId o, float& out) {
    if (!n.isNumber()) {
        fail(n, o, std::string("expected a number, found ") + n.kindName());
        return false;
    }
    // Beyond a float's range it would turn into infinity in the game.
    if (!(std::abs(n.number) <= double(std::numeric_limits<float>::max()))) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%g", n.number);
        fail(n, o, std::string("the number ") + buf + " is out of range");
        return false;
    }
    out = float(n.number);
    return true;
}

bool ParseContext::readInt(const JsonNode& n, ObjectId o, int64_t& out) {
    if (n.kind == JsonNode::Kind::Int) {
        out = n.integer;
        return true;
    }
    // Whole numbers written as floats are accepted: 1e3 gives 1000, while 2.5 is refused. Below
    // 9e15 a double still holds each integer exactly, and the cast to int64_t cannot overflow.
    if (n.kind == JsonNode::Kind::Float && std::trunc(n.number) == n.number && std::abs(n.number) < 9e15) {
        out = int64_t(n.number);
        return true;
    }
    fail(n, o, std::string("expected an integer, found ") + n.kindName());
    return false;
}

bool ParseContext::readBool(const JsonNode& n, ObjectId o, bool& out) {
    if (n.kind != JsonNode::Kind::Bool) {
        fail(n, o, std::string("expected true or false, found ") + n.kindName());
        return false;
    }
    out = n.boolean;
    return true;
}

bool ParseContext::readText(const JsonNode& n, ObjectId o, std::string& out) {
    if (n.kind != JsonNode::Kind::String) {
        fail(n, o, std::string("expected a text, found ") + n.kindName());
        return false;
    }
    out = n.text;
    return true;
}

bool ParseContext::readVec2(const JsonNode& n, ObjectId o, Vec2& out) {
    if (n.kind != JsonNode::Kind::Array || n.items.size() != 2) {
        fail(n, o, "expected two numbers [x, y]");
        return false;
    }
    // Components are written as they are read, so if y fails, x has already changed. The same goes
    // for readVec3 and for colours given as lists.
    return readFloat(n.items[0], o, out.x) && readFloat(n.items[1], o, out.y);
}

bool ParseContext::readVec3(const JsonNode& n, ObjectId o, Vec3& out, bool allowScalar) {
    // A single number such as 2 becomes (2, 2, 2). Without allowScalar it falls through to the
    // error for a missing list.
    if (allowScalar && n.isNumber()) {
        float v;
        if (!readFloat(n, o, v)) return false;
        out = Vec3(v);
        return true;
    }
    if (n.kind != JsonNode::Kind::Array || n.items.size() != 3) {
        fail(n, o, "expected three numbers [x, y, z]");
        return false;
    }
    return readFloat(n.items[0], o, out.x) && readFloat(n.items[1], o, out.y) &&
           readFloat(n.items[2], o, out.z);
}

bool ParseContext::readColor(const JsonNode& n, ObjectId o, Vec4& out) {
    if (n.kind == JsonNode::Kind::String) {
        const std::string& s = n.text;
        // The whole text is checked first, so std::stoi below cannot throw. The cast matters
        // because isxdigit is undefined for negative char values.
        bool hex =
            (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit((unsigned char)c); });
        if (!hex) {
            fail(n, o, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
            return false;
        }
        // Reads two hex digits as 0 to 255 and scales them to 0 to 1: "#ff8000" gives (1, 0.502,
        // 0), with alpha 1 because no fourth pair is present.
        auto byte = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
        out = Vec4(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
        return true;
    }
    if (n.kind == JsonNode::Kind::Array && (n.items.size() == 3 || n.items.size() == 4)) {
        // Set first so that a list of three numbers comes out opaque; a fourth number replaces it.
        out.a = 1;
        for (size_t i = 0; i < n.items.size(); ++i)
            if (!readFloat(n.items[i], o, out[int(i)])) return false;
        return true;
    }
    fail(n, o, "expected a colour \"#rrggbb\" or [r, g, b] from 0 to 1");
    return false;
}

// Accepts the same forms as readColor and drops the alpha.
bool ParseContext::readColor3(const JsonNode& n, ObjectId o, Vec3& out) {
    Vec4 c;
    if (!readColor(n, o, c)) return false;
    out = Vec3(c);
    return true;
}

bool ParseContext::readChoice(const JsonNode& n, ObjectId o, const std::vector<std::string_view>& names,
                              int& out) {
    std::string s;
    if (!readText(n, o, s)) return false;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
            // The result is the position in `names`. ComponentKeys casts it to the enum, so the
            // list must follow the enum's order, with values counting up from 0.
            out = int(i);
            return true;
        }
    std::string list;
    for (auto nm : names)
        list += (list.empty() ? "" : ", ") + std::string(nm);
    fail(n, o, "unknown value \"" + s + "\" (one of: " + list + ")");
    return false;
}

bool ParseContext::onlyKeys(const JsonNode& n, ObjectId o, std::string_view what,
                            const std::vector<std::string_view>& known) {
    if (n.kind != JsonNode::Kind::Object) {
        fail(n, o, std::string(what) + " must be an object, found " + n.kindName());
        return false;
    }
    // Stops at the first unknown key in file order, and reports it at the line of its value.
    for (auto& [key, value] : n.fields) {
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        std::string list;
        for (auto k : known)
            list += (list.empty() ? "" : ", ") + std::string(k);
        fail(value, o, "unknown key \"" + key + "\" in " + std::string(what) + " (known: " + list + ")");
        return false;
    }
    return true;
}

void ParseContext::reference(const JsonNode& n, ObjectId from, std::string path,
                             std::function<void(ObjectId)> done) {
    // Keeps the address of `n` for the error message, so the JSON tree must stay alive and unmoved
    // until the references are resolved.
    refs_.push_back({&n, from, std::move(path), std::move(done)});
}

void ParseContext::resolveReferences() {
    for (auto& r : refs_) {
        if (failed()) return;
        // Relative paths start from r.from, the object that asked.
        ObjectId id = engine_.world().atPath(r.from, r.path);
        // A path that starts with neither "/" nor ".", such as "Door", gets an explanation of the
        // accepted forms instead of a plain "no object".
        if (!id) {
            std::string why = r.path.starts_with("/") || r.path.starts_with(".")
                                  ? "no object at the path \"" + r.path + "\""
                                  : "the reference \"" + r.path +
                                        "\" must be a path: \"/Root/Child\" from the scene's roots, or "
                                        "\"./Child\", \"../Sibling\" from this object";
            fail(*r.node, r.from, why);
            return;
        }
        // The callback may queue late work but must not call reference(): adding to refs_ during
        // this loop could invalidate it.
        r.done(id);
    }
    refs_.clear();
}

// Must come after resolveReferences, whose callbacks fill this queue. The work itself must not
// call afterReferences, since late_ is being walked.
void ParseContext::runLate() {
    for (auto& w : late_) {
        if (failed()) return;
        w();
    }
    late_.clear();
}

std::vector<std::string> ComponentParsers::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : parsers_)
        out.push_back(k);
    // An unordered_map has no fixed order, so sorting gives callers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace sky
