#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace sky {

class Behaviour;

// What a script field can hold, as scene data gives it.
enum class FieldKind { Int, Float, Bool, Text, Object, ObjectList, Vector, FloatList };
const char* fieldKindName(FieldKind kind);

using FieldValue = std::variant<int64_t, double, bool, std::string, ObjectId, std::vector<ObjectId>, Vec3,
                                std::vector<float>>;

struct FieldDesc {
    std::string name;
    FieldKind kind;
    std::function<void(Behaviour&, const FieldValue&)> set; // the value has the variant of `kind`
    bool required = false; // the scene data must give it (a reference the script uses without a test)
    std::vector<std::string> contains; // a list's objects must each hold objects of these names
    std::string sameCountAs;           // a list with as many entries as this other list field
    std::vector<std::string> routes;   // of `contains`: the objects whose children are a route's points
    std::string carries;               // a list's objects must each carry a script of this type
    int64_t least = INT64_MIN;         // an int field's smallest and largest value
    int64_t most = INT64_MAX;
};

// A named operation: what buttons bind to and what scheduled steps run.
struct OpDesc {
    std::string name;
    std::function<void(Behaviour&)> call;
};

// The table a script class registers once: its name, how to make one, its fields and operations.
class ScriptType {
  public:
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldDesc> fields;
    std::vector<OpDesc> ops;

    const OpDesc* findOp(std::string_view op) const;
    const FieldDesc* findField(std::string_view field) const;
};

// Builds a ScriptType for class T next to the class:
//   static const ScriptType type = ScriptTypeBuilder<Loading>("Loading")
//       .field("Bus", &Loading::Bus).op("LoadText", &Loading::LoadText).build();
template <class T> class ScriptTypeBuilder {
  public:
    explicit ScriptTypeBuilder(std::string name) {
        type_.name = std::move(name);
        type_.create = [] { return std::unique_ptr<Behaviour>(new T()); };
    }
    ScriptTypeBuilder& field(std::string name, int T::*m) { return add(name, FieldKind::Int, m); }
    ScriptTypeBuilder& field(std::string name, float T::*m) { return add(name, FieldKind::Float, m); }
    ScriptTypeBuilder& field(std::string name, bool T::*m) { return add(name, FieldKind::Bool, m); }
    ScriptTypeBuilder& field(std::string name, std::string T::*m) { return add(name, FieldKind::Text, m); }
    ScriptTypeBuilder& field(std::string name, ObjectId T::*m) { return add(name, FieldKind::Object, m); }
    ScriptTypeBuilder& field(std::string name, std::vector<ObjectId> T::*m) {
        return add(name, FieldKind::ObjectList, m);
    }
    ScriptTypeBuilder& field(std::string name, Vec3 T::*m) { return add(name, FieldKind::Vector, m); }
    ScriptTypeBuilder& field(std::string name, std::vector<float> T::*m) {
        return add(name, FieldKind::FloatList, m);
    }
    // The field added last must be given by the scene data; leaving it out is a load error.
    ScriptTypeBuilder& required() {
        type_.fields.back().required = true;
        return *this;
    }
    // Each object the list field added last names must hold (at any depth) objects of these names, which
    // the game looks up at run time; one missing is a load error.
    ScriptTypeBuilder& containing(std::vector<std::string> names) {
        type_.fields.back().contains = std::move(names);
        return *this;
    }
    // Of the names given to containing(), these are routes: the object's children, in order, are points
    // a bus drives through (engine/core/Route.h); a route that cannot be driven is a load error.
    ScriptTypeBuilder& routes(std::vector<std::string> names) {
        type_.fields.back().routes = std::move(names);
        return *this;
    }
    // The list field added last must have as many entries as the list field `other`.
    ScriptTypeBuilder& sameCountAs(std::string other) {
        type_.fields.back().sameCountAs = std::move(other);
        return *this;
    }
    // Each object the list field added last names must itself carry a script of type `scriptType`; one
    // without is a load error.
    ScriptTypeBuilder& carrying(std::string scriptType) {
        type_.fields.back().carries = std::move(scriptType);
        return *this;
    }
    // The int field added last must lie in [least, most]; a value outside is a load error.
    ScriptTypeBuilder& inRange(int64_t least, int64_t most) {
        type_.fields.back().least = least;
        type_.fields.back().most = most;
        return *this;
    }
    ScriptTypeBuilder& op(std::string name, void (T::*fn)()) {
        type_.ops.push_back({std::move(name), [fn](Behaviour& b) { (static_cast<T&>(b).*fn)(); }});
        return *this;
    }
    ScriptType build() { return std::move(type_); }

  private:
    template <class M> ScriptTypeBuilder& add(std::string& name, FieldKind kind, M T::*m) {
        FieldDesc d;
        d.name = std::move(name);
        d.kind = kind;
        d.set = [m](Behaviour& b, const FieldValue& v) {
            T& t = static_cast<T&>(b);
            if constexpr (std::is_same_v<M, int>)
                t.*m = int(std::get<int64_t>(v));
            else if constexpr (std::is_same_v<M, float>)
                t.*m = float(std::get<double>(v));
            else
                t.*m = std::get<M>(v);
        };
        type_.fields.push_back(std::move(d));
        return *this;
    }
    ScriptType type_;
};

// All script types the game knows, by name. One registry is built at start-up and passed around.
class ScriptRegistry {
  public:
    void add(const ScriptType& type) { types_.push_back(&type); }
    const ScriptType* find(std::string_view name) const;
    const std::vector<const ScriptType*>& all() const { return types_; }

  private:
    std::vector<const ScriptType*> types_;
};

} // namespace sky
