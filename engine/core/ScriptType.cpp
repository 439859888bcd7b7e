/*
 * Finds script types, operations and fields by exact name with linear scans, where the first match
 * wins and nullptr means none, and words each field kind as a readable phrase.
 */
#include "engine/core/ScriptType.h"

namespace sky {

const char* fieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Int:
        return "an integer";
    case FieldKind::Float:
        return "a number";
    case FieldKind::Bool:
        return "true or false";
    case FieldKind::Text:
        return "a text";
    case FieldKind::Object:
        return "an object path";
    case FieldKind::ObjectList:
        return "a list of object paths";
    case FieldKind::Vector:
        return "three numbers [x, y, z]";
    case FieldKind::FloatList:
        return "a list of numbers";
    }
    return "?";
}

// The result points into ops, and Scheduler entries hold OpDesc pointers until their step is
// popped, so ops must not grow or move while such a pointer is kept.
const OpDesc* ScriptType::findOp(std::string_view op) const {
    for (auto& o : ops)
        if (o.name == op) return &o;
    return nullptr;
}

const FieldDesc* ScriptType::findField(std::string_view field) const {
    for (auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const ScriptType* ScriptRegistry::find(std::string_view name) const {
    for (auto* t : types_)
        if (t->name == name) return t;
    return nullptr;
}

} // namespace sky
