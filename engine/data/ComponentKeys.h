#pragma once
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/data/ParseContext.h"

namespace sky {

// The scene-data keys of one component, read from the table the component writes next to its struct:
//
//   struct Camera : ComponentOf<Camera> {
//       float fieldOfView = 60;
//       int priority = 0;
//       template <class Keys> static void sceneKeys(Keys& k) {
//           k.add("fov", &Camera::fieldOfView).add("priority", &Camera::priority);
//       }
//   };
//
// The reader follows the member's type: float, int, bool, std::string, Vec2, Vec3 (three numbers, or
// with Keys::Color a colour, with Keys::Scalar also one number for all axes), Vec4 (a colour) and enums
// (a name from the list given, in the enum's order). A key left out keeps the struct's default. A number
// the game cannot use declares its range right after the key, `.range(0.01f, 200000, "kg")`, and a value
// outside it (any axis of a vector) is a load error naming the key. Special cases are hooks given at
// registration (ComponentParsers::add<C>(...).hook(...)).
template <class C> class ComponentKeys {
  public:
    enum Kind { Plain, Color, Scalar };
    using Hook = std::function<void(ParseContext&, const JsonNode& value, ObjectId, C&)>;

    explicit ComponentKeys(const std::string& key) : what_("\"" + key + "\"") {}
    ComponentKeys(const ComponentKeys&) = delete; // names_ views the entries' keys
    ComponentKeys& operator=(const ComponentKeys&) = delete;

    template <class M> ComponentKeys& add(std::string_view key, M C::*m, Kind kind = Plain) {
        return entry(key, reader<M>(kind, {}, [m](C& c) -> M& { return c.*m; }));
    }
    template <class M>
    ComponentKeys& add(std::string_view key, M C::*m, std::vector<std::string_view> names) {
        static_assert(std::is_enum_v<M>, "a list of names is for enum members");
        return entry(key, reader<M>(Plain, std::move(names), [m](C& c) -> M& { return c.*m; }));
    }
    // A member of a member: k.add("color", &MeshRenderer::material, &Material::color, Keys::Color).
    template <class S, class M>
    ComponentKeys& add(std::string_view key, S C::*s, M S::*m, Kind kind = Plain) {
        return entry(key, reader<M>(kind, {}, [s, m](C& c) -> M& { return (c.*s).*m; }));
    }
    // The key just added must be present.
    ComponentKeys& required(std::string hint = "") {
        entries_.back().required = true;
        entries_.back().hint = std::move(hint);
        return *this;
    }
    // The key just added takes numbers from `lo` to `hi` (both included), in `unit` ("" for none).
    ComponentKeys& range(float lo, float hi, std::string unit = "") {
        entries_.back().range = Range{lo, hi, std::move(unit)};
        return *this;
    }
    // A key read by code; `first` runs it before the others, so they can refine what it set.
    ComponentKeys& hook(std::string_view key, Hook read, bool first = false) {
        entry(key, std::move(read));
        entries_.back().first = first;
        return *this;
    }

    void read(ParseContext& ctx, const JsonNode& n, ObjectId o) const {
        C& c = ctx.engine().template add<C>(o);
        if (!ctx.onlyKeys(n, o, what_, names_)) return;
        for (auto& e : entries_)
            if (e.required && !n.find(e.key)) {
                ctx.fail(n, o, what_ + " needs \"" + e.key + "\"" + (e.hint.empty() ? "" : ": " + e.hint));
                return;
            }
        for (bool first : {true, false})
            for (auto& f : n.fields) {
                if (ctx.failed()) return;
                const Entry& e = find(f.key);
                if (e.first == first && inRange(ctx, e, f.value, o)) e.read(ctx, f.value, o, c);
            }
    }

    struct Range {
        float lo, hi;
        std::string unit;
    };
    // The declared range of a key, or nullptr: for tests that try a table's extremes.
    const Range* rangeOf(std::string_view key) const {
        for (auto& e : entries_)
            if (e.key == key) return e.range ? &*e.range : nullptr;
        return nullptr;
    }
    const std::vector<std::string_view>& keys() const { return names_; }

  private:
    struct Entry {
        std::string key;
        Hook read;
        bool required = false;
        bool first = false;
        std::string hint;
        std::optional<Range> range;
    };

    ComponentKeys& entry(std::string_view key, Hook read) {
        entries_.push_back({std::string(key), std::move(read), false, false, "", std::nullopt});
        names_.clear();
        for (auto& e : entries_)
            names_.push_back(e.key);
        return *this;
    }
    const Entry& find(std::string_view key) const {
        for (auto& e : entries_)
            if (e.key == key) return e;
        return entries_.front(); // onlyKeys has checked the key
    }

    // Checks the numbers as written, before the typed reader takes them; what is not a number is left
    // to the reader's own error.
    bool inRange(ParseContext& ctx, const Entry& e, const JsonNode& v, ObjectId o) const {
        if (!e.range) return true;
        // Compared as the float the game keeps, so the ends as written ("0.1") are inside.
        auto outside = [&e](const JsonNode& n) {
            if (!n.isNumber()) return false;
            if (!(std::abs(n.number) <= double(std::numeric_limits<float>::max()))) return true;
            float f = float(n.number);
            return !(f >= e.range->lo && f <= e.range->hi);
        };
        const JsonNode* bad = outside(v) ? &v : nullptr;
        for (auto& item : v.items)
            if (!bad && outside(item)) bad = &item;
        if (!bad) return true;
        std::string unit = e.range->unit.empty() ? "" : " " + e.range->unit;
        ctx.fail(*bad, o,
                 "\"" + e.key + "\" of " + what_ + " must be from " + number(e.range->lo) + " to " +
                     number(e.range->hi) + unit + ", found " + number(bad->number));
        return false;
    }
    static std::string number(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }

    template <class M>
    static Hook reader(Kind kind, std::vector<std::string_view> names, std::function<M&(C&)> member) {
        return
            [kind, names = std::move(names), member](ParseContext& ctx, const JsonNode& v, ObjectId o, C& c) {
                M& out = member(c);
                (void)kind; // each member type uses only what it needs
                (void)names;
                if constexpr (std::is_same_v<M, float>)
                    ctx.readFloat(v, o, out);
                else if constexpr (std::is_same_v<M, bool>)
                    ctx.readBool(v, o, out);
                else if constexpr (std::is_same_v<M, int>) {
                    int64_t i;
                    if (!ctx.readInt(v, o, i)) return;
                    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                        return ctx.fail(v, o, "the integer " + std::to_string(i) + " is out of range");
                    out = int(i);
                } else if constexpr (std::is_same_v<M, std::string>)
                    ctx.readText(v, o, out);
                else if constexpr (std::is_same_v<M, Vec2>)
                    ctx.readVec2(v, o, out);
                else if constexpr (std::is_same_v<M, Vec3>) {
                    if (kind == Color)
                        ctx.readColor3(v, o, out);
                    else
                        ctx.readVec3(v, o, out, kind == Scalar);
                } else if constexpr (std::is_same_v<M, Vec4>)
                    ctx.readColor(v, o, out);
                else if constexpr (std::is_enum_v<M>) {
                    int i;
                    if (ctx.readChoice(v, o, names, i)) out = M(i);
                } else
                    static_assert(!sizeof(M), "no scene-data reader for this member type");
            };
    }

    std::string what_;
    std::vector<Entry> entries_;
    std::vector<std::string_view> names_; // views of entries_' keys, for onlyKeys
};

template <class C> ComponentKeys<C>& ComponentParsers::add(const std::string& key) {
    auto keys = std::make_shared<ComponentKeys<C>>(key);
    C::sceneKeys(*keys);
    add(key, [keys](ParseContext& ctx, const JsonNode& n, ObjectId o) { keys->read(ctx, n, o); });
    return *keys;
}

} // namespace sky
