#include "engine/data/SceneFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sky {

namespace {

void tagFile(JsonNode& n, uint16_t file) {
    n.file = file;
    for (auto& i : n.items) tagFile(i, file);
    for (auto& f : n.fields) tagFile(f.second, file);
}

const std::vector<std::string_view> kObjectKeys = {"name",  "tag",    "active",   "position", "rotation",
                                                   "scale", "prefab", "children", "scripts"};
constexpr int kMaxDepth = 48;

} // namespace

SceneFiles::SceneFiles(std::string root, const ComponentParsers& parsers)
    : root_(std::move(root)), parsers_(parsers) {}

bool SceneFiles::exists(std::string_view name) const {
    // Scene names are plain names: nothing that could walk out of the scenes folder.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.starts_with(".")) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(root_ + "/" + std::string(name) + ".json", ec);
}

std::string SceneFiles::load(Engine& engine, std::string_view name) {
    return loadFile(engine, root_ + "/" + std::string(name) + ".json");
}

const SceneFiles::Document& SceneFiles::read(const std::string& path) {
    auto& slot = cache_[path];
    if (slot) return *slot;
    slot = std::make_unique<Document>();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        slot->error = path + ": cannot read the file";
        return *slot;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::string err;
    if (!parseJson(buf.str(), slot->node, err)) {
        slot->error = path + ":" + err;
        return *slot;
    }
    files_.push_back(path);
    tagFile(slot->node, uint16_t(files_.size() - 1));
    return *slot;
}

std::string SceneFiles::loadFile(Engine& engine, const std::string& path) {
    // Files are read fresh for every load (an edited scene shows on its next load); a prefab used many
    // times in one scene is read once.
    cache_.clear();
    files_.clear();
    const Document& doc = read(path);
    if (!doc.error.empty()) return doc.error;
    ParseContext ctx(engine, files_);
    const JsonNode& top = doc.node;
    std::vector<ObjectId> roots, created;
    const JsonNode* objects = top.find("objects");
    if (ctx.onlyKeys(top, {}, "a scene file", {"objects"}) && !objects)
        ctx.fail(top, ObjectId{}, "a scene file needs \"objects\": [...]");
    else if (objects && objects->kind != JsonNode::Kind::Array)
        ctx.fail(*objects, ObjectId{}, "\"objects\" must be a list of objects");
    for (size_t i = 0; objects && !ctx.failed() && i < objects->items.size(); ++i) {
        size_t before = created.size();
        build(ctx, objects->items[i], {}, created, 0);
        if (created.size() > before) roots.push_back(created[before]);
    }
    if (!ctx.failed()) ctx.resolveReferences();
    if (!ctx.failed()) ctx.runLate();
    instances_.clear();
    World& w = engine.world();
    if (ctx.failed()) {
        for (ObjectId r : roots) w.destroy(r);
        w.flushDestroyed();
        return ctx.error();
    }
    for (ObjectId r : roots)
        if (w.get(r)) w.commit(r);
    return "";
}

bool SceneFiles::expandPrefab(ParseContext& ctx, const JsonNode& node, JsonNode& out, const std::string& where,
                              int depth) {
    const JsonNode* prefab = node.find("prefab");
    std::string name;
    if (prefab->kind != JsonNode::Kind::String) {
        ctx.fail(*prefab, where, std::string("\"prefab\" must be a text, found ") + prefab->kindName());
        return false;
    }
    name = prefab->text;
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.starts_with(".")) {
        ctx.fail(*prefab, where, "a prefab is named by a plain name, found \"" + name + "\"");
        return false;
    }
    std::string path = root_ + "/prefabs/" + name + ".json";
    const Document& doc = read(path);
    if (!doc.error.empty()) {
        ctx.fail(*prefab, where, "prefab \"" + name + "\": " + doc.error);
        return false;
    }
    if (doc.node.kind != JsonNode::Kind::Object) {
        ctx.fail(doc.node, where, "a prefab file holds one object");
        return false;
    }
    if (doc.node.find("prefab")) {
        if (depth > 8) {
            ctx.fail(*prefab, where, "prefabs nest too deep (a prefab that uses itself?)");
            return false;
        }
        if (!expandPrefab(ctx, doc.node, out, where, depth + 1)) return false;
    } else {
        out = doc.node;
    }
    for (auto& [key, value] : node.fields) {
        if (key == "prefab") continue;
        JsonNode* mine = nullptr;
        for (auto& f : out.fields)
            if (f.first == key) mine = &f.second;
        if (key == "children" && mine && mine->kind == JsonNode::Kind::Array && value.kind == JsonNode::Kind::Array) {
            for (auto& c : value.items) mine->items.push_back(c);
        } else if (mine) {
            *mine = value;
        } else {
            out.fields.emplace_back(key, value);
        }
    }
    return true;
}

bool SceneFiles::build(ParseContext& ctx, const JsonNode& given, ObjectId parent, std::vector<ObjectId>& created,
                       int depth) {
    if (depth > kMaxDepth) {
        ctx.fail(given, parent, "objects nest too deep");
        return false;
    }
    if (given.kind != JsonNode::Kind::Object) {
        ctx.fail(given, parent, std::string("expected an object, found ") + given.kindName());
        return false;
    }
    JsonNode expanded;
    // The expanded copy must outlive reference resolution, which points into it.
    const JsonNode* nodePtr = &given;
    if (given.find("prefab")) {
        const JsonNode* n = given.find("name");
        std::string where = (parent ? ctx.engine().world().path(parent) : "") + "/" +
                            (n && n->kind == JsonNode::Kind::String ? n->text : "?");
        if (!expandPrefab(ctx, given, expanded, where, 0)) return false;
        // The expanded copy must outlive reference resolution: keep it with the documents.
        instances_.push_back(std::make_unique<JsonNode>(std::move(expanded)));
        nodePtr = instances_.back().get();
    }
    const JsonNode& node = *nodePtr;
    std::string name;
    const JsonNode* nameNode = node.find("name");
    if (!nameNode) {
        ctx.fail(node, parent, "an object needs a \"name\"");
        return false;
    }
    if (!ctx.readText(*nameNode, parent, name)) return false;
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        ctx.fail(*nameNode, parent, "an object's name must be non-empty and hold no \"/\", found \"" + name + "\"");
        return false;
    }
    World& w = ctx.engine().world();
    // Among roots only this scene's own count: objects kept from earlier scenes may share a name.
    bool taken = parent ? bool(w.childByName(parent, name))
                        : std::any_of(created.begin(), created.end(), [&](ObjectId c) {
                              return !w.at(c).parent() && w.at(c).name() == name;
                          });
    if (taken) {
        ctx.fail(*nameNode, parent, "two objects named \"" + name + "\" under one parent; paths must be unique");
        return false;
    }
    ObjectId id = w.create(name, parent);
    created.push_back(id);
    GameObject& o = w.at(id);
    for (auto& [key, value] : node.fields) {
        if (ctx.failed()) return false;
        if (key == "name" || key == "prefab" || key == "children") continue;
        Vec3 v;
        if (key == "tag") ctx.readText(value, id, o.tag);
        else if (key == "active") {
            bool on = true;
            if (ctx.readBool(value, id, on)) w.setActive(id, on);
        } else if (key == "position") {
            if (ctx.readVec3(value, id, v)) w.setLocalPosition(id, v);
        } else if (key == "rotation") {
            if (ctx.readVec3(value, id, v)) w.setLocalRotation(id, quatFromYawPitchRoll(v));
        } else if (key == "scale") {
            if (ctx.readVec3(value, id, v, true)) w.setLocalScale(id, v);
        }
        else if (key == "scripts") buildScripts(ctx, value, id);
        else if (const ComponentParser* p = parsers_.find(key)) (*p)(ctx, value, id);
        else {
            std::string list;
            for (auto k : kObjectKeys) list += std::string(list.empty() ? "" : ", ") + std::string(k);
            for (auto& k : parsers_.keys()) list += ", " + k;
            ctx.fail(value, id, "unknown key \"" + key + "\" (known: " + list + ")");
        }
    }
    if (const JsonNode* children = node.find("children")) {
        if (children->kind != JsonNode::Kind::Array) {
            ctx.fail(*children, id, "\"children\" must be a list of objects");
            return false;
        }
        for (auto& c : children->items)
            if (!build(ctx, c, id, created, depth + 1)) return false;
    }
    return !ctx.failed();
}

void SceneFiles::buildScripts(ParseContext& ctx, const JsonNode& list, ObjectId id) {
    if (list.kind != JsonNode::Kind::Array) {
        ctx.fail(list, id, "\"scripts\" must be a list of {\"type\": ..., \"fields\": {...}}");
        return;
    }
    for (auto& s : list.items) {
        if (!ctx.onlyKeys(s, id, "a script", {"type", "enabled", "fields"})) return;
        const JsonNode* typeNode = s.find("type");
        std::string typeName;
        if (!typeNode) {
            ctx.fail(s, id, "a script needs a \"type\"");
            return;
        }
        if (!ctx.readText(*typeNode, id, typeName)) return;
        const ScriptType* type = ctx.engine().scripts().find(typeName);
        if (!type) {
            ctx.fail(*typeNode, id, "unknown script type \"" + typeName + "\"");
            return;
        }
        Behaviour& script = static_cast<Behaviour&>(ctx.engine().addComponent(id, type->create()));
        if (const JsonNode* en = s.find("enabled")) {
            bool on = true;
            if (!ctx.readBool(*en, id, on)) return;
            script.setEnabled(on);
        }
        const JsonNode* fields = s.find("fields");
        if (!fields) continue;
        if (fields->kind != JsonNode::Kind::Object) {
            ctx.fail(*fields, id, "\"fields\" must be an object of field names and values");
            return;
        }
        for (auto& [fname, value] : fields->fields) {
            const FieldDesc* f = type->findField(fname);
            if (!f) {
                std::string known;
                for (auto& k : type->fields) known += (known.empty() ? "" : ", ") + k.name;
                ctx.fail(value, id, "script " + typeName + " has no field \"" + fname + "\"" +
                                        (known.empty() ? "" : " (fields: " + known + ")"));
                return;
            }
            setField(ctx, value, id, script, *f);
            if (ctx.failed()) return;
        }
    }
}

void SceneFiles::setField(ParseContext& ctx, const JsonNode& v, ObjectId id, Behaviour& script,
                          const FieldDesc& f) {
    auto wrongKind = [&] {
        ctx.fail(v, id, "field \"" + f.name + "\" of " + script.scriptType().name + " must be " +
                            fieldKindName(f.kind) + ", found " + v.kindName());
    };
    switch (f.kind) {
    case FieldKind::Int: {
        int64_t i;
        if (ctx.readInt(v, id, i)) f.set(script, i);
        break;
    }
    case FieldKind::Float: {
        float x;
        if (ctx.readFloat(v, id, x)) f.set(script, double(x));
        break;
    }
    case FieldKind::Bool: {
        bool b;
        if (ctx.readBool(v, id, b)) f.set(script, b);
        break;
    }
    case FieldKind::Text: {
        std::string s;
        if (ctx.readText(v, id, s)) f.set(script, s);
        break;
    }
    case FieldKind::Vector: {
        Vec3 p;
        if (ctx.readVec3(v, id, p)) f.set(script, p);
        break;
    }
    case FieldKind::FloatList: {
        if (v.kind != JsonNode::Kind::Array) return wrongKind();
        std::vector<float> list(v.items.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (!ctx.readFloat(v.items[i], id, list[i])) return;
        f.set(script, list);
        break;
    }
    case FieldKind::Object: {
        if (v.kind == JsonNode::Kind::Null) break;
        if (v.kind != JsonNode::Kind::String) return wrongKind();
        Behaviour* s = &script;
        const FieldDesc* fd = &f;
        ctx.reference(v, id, v.text, [s, fd](ObjectId target) { fd->set(*s, target); });
        break;
    }
    case FieldKind::ObjectList: {
        if (v.kind != JsonNode::Kind::Array) return wrongKind();
        // Filled in place as the references resolve; set once complete.
        auto list = std::make_shared<std::vector<ObjectId>>(v.items.size());
        for (size_t i = 0; i < v.items.size(); ++i) {
            const JsonNode& item = v.items[i];
            if (item.kind == JsonNode::Kind::Null) continue;
            if (item.kind != JsonNode::Kind::String) return wrongKind();
            ctx.reference(item, id, item.text, [list, i](ObjectId target) { (*list)[i] = target; });
        }
        Behaviour* s = &script;
        const FieldDesc* fd = &f;
        ctx.afterReferences([s, fd, list] { fd->set(*s, *list); });
        break;
    }
    }
}

} // namespace sky
