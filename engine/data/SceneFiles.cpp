/*
 * Turns a JSON scene and the prefabs it names into objects in the world, and takes the objects out
 * again when anything fails. Each object is built depth first: collect() lays an instance's keys
 * over its prefab's, applyOverride() lays keys sent down from outer objects over those, and
 * build() creates the object and goes on to its children. References between objects, and checks
 * that depend on them, wait in the ParseContext until the whole tree stands; the first error kept
 * there ends the load. Keys, overrides and delayed steps point into the parsed documents, so the
 * cache must not be cleared before the load ends.
 */
#include "engine/data/SceneFiles.h"

#include "engine/core/Route.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace sky {

namespace {

// A prefab's name is its path under prefabs/ without ".json": plain names parted by "/", so that no name
// reaches outside that folder.
bool isPrefabName(const std::string& name) {
    // Each turn tests one part between slashes. "", "/a", "a//b" and "a/" all yield an empty part
    // and fail; "../a" fails by its leading dot.
    size_t start = 0;
    while (true) {
        size_t end = name.find('/', start);
        std::string_view part(name.data() + start, (end == std::string::npos ? name.size() : end) - start);
        if (part.empty() || part.starts_with(".") || part.find('\\') != std::string_view::npos) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// The first of `names` that no object below `root` (at any depth) carries; empty when all are there.
std::string firstMissing(const World& w, ObjectId root, const std::vector<std::string>& names) {
    // One walk ticks off all names together. The stack starts with `root`, so its own name counts
    // as well.
    std::vector<bool> seen(names.size(), false);
    std::vector<ObjectId> stack{root};
    while (!stack.empty()) {
        ObjectId at = stack.back();
        stack.pop_back();
        const GameObject* o = w.get(at);
        if (!o) continue;
        for (size_t i = 0; i < names.size(); ++i)
            seen[i] = seen[i] || o->name() == names[i];
        stack.insert(stack.end(), o->children().begin(), o->children().end());
    }
    // Reports by the order of `names`, not of the walk, so the same scene gives the same message.
    for (size_t i = 0; i < names.size(); ++i)
        if (!seen[i]) return names[i];
    return "";
}

// The first object named `name` at or below `root`, or none.
ObjectId findBelow(const World& w, ObjectId root, const std::string& name) {
    std::vector<ObjectId> stack{root};
    while (!stack.empty()) {
        ObjectId at = stack.back();
        stack.pop_back();
        const GameObject* o = w.get(at);
        if (!o) continue;
        if (o->name() == name) return at;
        // Pushed in reverse so that the first child is popped next. With children A and B, all of
        // A's subtree is searched before B, which settles which of two equal names is found.
        stack.insert(stack.end(), o->children().rbegin(), o->children().rend());
    }
    return {};
}

// Whether the object carries a script of the type named `type`.
bool carriesScript(const World& w, ObjectId o, const std::string& type) {
    const GameObject* object = w.get(o);
    if (!object) return false;
    // Only the object's own components count, not its children's, and a disabled script counts
    // like an enabled one.
    for (auto& c : object->components())
        if (const Behaviour* b = c->asBehaviour(); b && b->scriptType().name == type) return true;
    return false;
}

// Why the route `name` below `root` cannot be driven, naming it, or "".
std::string routeFault(const World& w, ObjectId root, const std::string& name) {
    ObjectId route = findBelow(w, root, name);
    if (!route) return ""; // `contains` reports a missing one
    std::vector<Vec3> points;
    // The route's direct children are its points, in child order. World positions depend on the
    // parents' transforms, so this must run once the tree is built.
    for (ObjectId p : w.at(route).children())
        points.push_back(w.worldPosition(p));
    std::string why = whyRouteCannotBeDriven(points);
    return why.empty() ? "" : "the route " + w.path(route) + " " + why;
}

// Stamps the file's index in `files_` on the whole tree. Nodes of several files are mixed in one
// object's keys, so each must know where it came from for error messages.
void tagFile(JsonNode& n, uint16_t file) {
    n.file = file;
    for (auto& i : n.items)
        tagFile(i, file);
    for (auto& f : n.fields)
        tagFile(f.value, file);
}

// Serves only the text of the unknown-key error. A new key also needs its own branch in build() to
// be accepted.
const std::vector<std::string_view> kObjectKeys = {"name",  "tag",    "active",   "position", "rotation",
                                                   "scale", "prefab", "children", "scripts",  "overrides"};

} // namespace

// The names of one parent's children made so far: names are unique among siblings. A few are compared
// one by one; a long list of siblings (a town's pieces) is hashed. The names point into the files' texts,
// which outlive the load.
class SceneFiles::SiblingNames {
  public:
    // False when a sibling already has the name.
    bool add(std::string_view name) {
        // An empty `many_` means the short list is still in use.
        if (many_.empty()) {
            if (std::find(few_.begin(), few_.end(), name) != few_.end()) return false;
            few_.push_back(name);
            if (few_.size() < kFew) return true;
            // The sixteenth name moves all sixteen into the set. From then on `many_` is never
            // empty, so the short list is not used again.
            many_.insert(few_.begin(), few_.end());
            few_.clear();
            return true;
        }
        return many_.insert(name).second;
    }

  private:
    static constexpr size_t kFew = 16;
    std::vector<std::string_view> few_;
    std::unordered_set<std::string_view> many_;
};

// What one load keeps while it builds.
struct SceneFiles::Load {
    ParseContext ctx;
    // In order of creation, a parent before its children. loadFile() relies on that to find roots,
    // and the size is checked against kMaxObjects.
    std::vector<ObjectId> created;
    // The scene's roots, by name. Only this load's objects count, so objects kept from earlier scenes may
    // share a root's name.
    SiblingNames roots;
    // Component objects merged by overrides; references point into them until the load ends.
    std::vector<std::unique_ptr<JsonNode>> merged;
};

// An object's keys as built: its own over its prefab's, children of both, pointing into the files.
struct SceneFiles::Keys {
    // Each key stands once, at the place where it was first seen, so a prefab's keys come before
    // those the instance adds. build() applies them in this order.
    std::vector<std::pair<std::string_view, const JsonNode*>> fields;
    std::vector<const JsonNode*> children;
    std::vector<const JsonNode*> overrides; // "overrides" objects, the prefab's before the instance's

    const JsonNode* find(std::string_view key) const {
        for (auto& [k, v] : fields)
            if (k == key) return v;
        return nullptr;
    }
};

// One "Child/Path": {...} entry, and whether it reached its child.
struct SceneFiles::Override {
    // The entry belongs to the build() call of the object that declares it. Objects further down
    // set `used`, and that call reads it once its children are done.
    std::string_view path;
    const JsonNode* patch;
    bool used = false;
};

// An override on its way down: the part of its path still to walk starts at `at`.
struct SceneFiles::PendingOverride {
    // Shared, not copied, so that the mark set far below is seen by the declaring object. For
    // "Body/Roof", `at` is 0 on the way to Body and 5 on the way to Roof.
    Override* entry;
    size_t at;
};

// The parsers are held by reference and must outlive this object.
SceneFiles::SceneFiles(std::string root, const ComponentParsers& parsers)
    : root_(std::move(root)), parsers_(parsers) {}

bool SceneFiles::exists(std::string_view name) const {
    // Scene names are plain names: nothing that could walk out of the scenes folder.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.starts_with("."))
        return false;
    // With an error code, a failing file system query answers false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(root_ + "/" + std::string(name) + ".json", ec);
}

std::string SceneFiles::load(Engine& engine, std::string_view name) {
    // The path must be put together exactly as in prepare(): loadFile() compares the two texts to
    // decide whether documents read ahead may be used.
    return loadFile(engine, root_ + "/" + std::string(name) + ".json");
}

// Failures are cached too, so callers must test `error` before using the node. The returned
// reference stays valid while the cache grows, since each document has its own allocation, and
// ends when the cache is cleared.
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
    // Only a file that parsed gets an index, and the tag is the position just filled. `files_` and
    // `cache_` must be cleared together, or tags would point at the wrong paths.
    files_.push_back(path);
    tagFile(slot->node, uint16_t(files_.size() - 1));
    return *slot;
}

// Reports no errors itself: a file that cannot be read or parsed keeps its error in the cache, and
// the load returns it on reaching that document.
void SceneFiles::prepare(std::string_view name) {
    cache_.clear();
    files_.clear();
    prepared_ = root_ + "/" + std::string(name) + ".json";
    // A list of documents to look through, not a recursion: prefabs may name prefabs many files deep.
    std::vector<const Document*> found = {&read(prepared_)};
    while (!found.empty()) {
        const Document* doc = found.back();
        found.pop_back();
        if (doc->error.empty()) readPrefabs(doc->node, found);
    }
}

// Looks at every nested value, not only at children, so it may read a file the load never uses.
// Names that are not valid are passed over here; collect() reports them.
void SceneFiles::readPrefabs(const JsonNode& node, std::vector<const Document*>& found) {
    if (const JsonNode* prefab = node.find("prefab");
        prefab && prefab->kind == JsonNode::Kind::String && isPrefabName(prefab->text)) {
        std::string path = root_ + "/prefabs/" + prefab->text + ".json";
        // A cached path is not queued again. This ends the search when prefab A names B and B
        // names A.
        if (!cache_.count(path)) found.push_back(&read(path));
    }
    for (auto& f : node.fields)
        readPrefabs(f.value, found);
    for (auto& item : node.items)
        readPrefabs(item, found);
}

std::string SceneFiles::loadFile(Engine& engine, const std::string& path) {
    // Files are read fresh for every load (an edited scene shows on its next load), or in the frame
    // before it by prepare(); a prefab used many times in one scene is read once.
    if (path != prepared_) {
        cache_.clear();
        files_.clear();
    }
    // Documents read ahead serve one load only; the next one clears the cache and reads afresh.
    prepared_.clear();
    const Document& doc = read(path);
    if (!doc.error.empty()) return doc.error;
    Load load{ParseContext(engine, files_), {}, {}, {}};
    ParseContext& ctx = load.ctx;
    const JsonNode& top = doc.node;
    std::vector<ObjectId> roots;
    const JsonNode* objects = top.find("objects");
    if (ctx.onlyKeys(top, {}, "a scene file", {"objects"}) && !objects)
        ctx.fail(top, ObjectId{}, "a scene file needs \"objects\": [...]");
    else if (objects && objects->kind != JsonNode::Kind::Array)
        ctx.fail(*objects, ObjectId{}, "\"objects\" must be a list of objects");
    for (size_t i = 0; objects && !ctx.failed() && i < objects->items.size(); ++i) {
        // build() creates an object before its children, so the first entry added is the root. If
        // 5 objects existed and this one makes 4 more, the root is created[5]. A root whose build
        // failed halfway is still recorded and can be destroyed; one that failed before creation
        // adds nothing.
        size_t before = load.created.size();
        build(load, objects->items[i], {}, "", load.roots, {}, 0);
        if (load.created.size() > before) roots.push_back(load.created[before]);
    }
    // References wait until all roots are built, so an object may name one that stands later in
    // the file. Each stage runs only if the one before left no error.
    if (!ctx.failed()) ctx.resolveReferences();
    if (!ctx.failed()) ctx.runLate();
    World& w = engine.world();
    std::string error = ctx.failed() ? ctx.error() : "";
    if (ctx.failed()) {
        // Roots kept from earlier scenes are not in this list and stay untouched.
        for (ObjectId r : roots)
            w.destroy(r);
        w.flushDestroyed();
    } else {
        // Looked up again because the steps since building may have removed a root.
        for (ObjectId r : roots)
            if (w.get(r)) w.commit(r);
    }
    cache_.clear(); // the parsed files are not needed once the objects are made
    return error;
}

// Gathers keys without touching the world. The prefab is collected first, so the nearer object's
// keys land on top: if A uses B and B uses C, the order is C, B, A. On false the error is in the
// context and `out` is only partly filled.
bool SceneFiles::collect(Load& load, const JsonNode& node, Keys& out, const std::string& where, int chain) {
    ParseContext& ctx = load.ctx;
    if (const JsonNode* prefab = node.find("prefab")) {
        if (prefab->kind != JsonNode::Kind::String) {
            ctx.fail(*prefab, where, std::string("\"prefab\" must be a text, found ") + prefab->kindName());
            return false;
        }
        const std::string& name = prefab->text;
        if (!isPrefabName(name)) {
            ctx.fail(*prefab, where,
                     "a prefab is named by plain names parted by \"/\" (\"levels/Level1\"), found \"" + name +
                         "\"");
            return false;
        }
        // The instance starts at 0, so eight prefabs may be stacked and a ninth is refused. Only
        // prefabs based on prefabs count here; a prefab that has itself as a child starts a new
        // chain each time and is stopped by the depth limit in build().
        if (chain >= kMaxPrefabChain) {
            ctx.fail(*prefab, where, "prefabs nest too deep (a prefab that uses itself?)");
            return false;
        }
        const Document& doc = read(root_ + "/prefabs/" + name + ".json");
        if (!doc.error.empty()) {
            ctx.fail(*prefab, where, "prefab \"" + name + "\": " + doc.error);
            return false;
        }
        if (doc.node.kind != JsonNode::Kind::Object) {
            ctx.fail(doc.node, where, "a prefab file holds one object");
            return false;
        }
        if (!collect(load, doc.node, out, where, chain + 1)) return false;
    }
    for (auto& field : node.fields) {
        const std::string& key = field.key; // a plain reference: lambdas below may capture it
        const JsonNode& value = field.value;
        if (key == "prefab") continue;
        // These two add up instead of replacing. A prefab with children A and B and an instance
        // with C give A, B, C.
        if (key == "children" || key == "overrides") {
            bool list = key == "children";
            if (value.kind != (list ? JsonNode::Kind::Array : JsonNode::Kind::Object)) {
                ctx.fail(
                    value, where,
                    list ? "\"children\" must be a list of objects"
                         : "\"overrides\" must be an object of child paths and keys: {\"Body/Roof\": {...}}");
                return false;
            }
            if (list)
                for (auto& c : value.items)
                    out.children.push_back(&c);
            else
                out.overrides.push_back(&value);
            continue;
        }
        // A repeated key replaces the whole value. An instance's "mesh" with only a colour drops
        // the prefab's shape, whereas the same object given as an override would be merged.
        auto mine =
            std::find_if(out.fields.begin(), out.fields.end(), [&](auto& f) { return f.first == key; });
        if (mine != out.fields.end())
            mine->second = &value;
        else
            out.fields.emplace_back(key, &value);
    }
    return true;
}

// Runs before the object is created, so the component parsers see only the final values.
bool SceneFiles::applyOverride(Load& load, const JsonNode& patch, Keys& keys, const std::string& where) {
    for (auto& field : patch.fields) {
        const std::string& key = field.key;
        const JsonNode& value = field.value;
        // These have done their work by now: the name has matched the path and been checked
        // against its siblings, and the prefab, children and overrides have been gathered. A
        // change here would come too late.
        if (key == "name" || key == "prefab" || key == "children" || key == "overrides") {
            load.ctx.fail(value, where, "\"" + key + "\" cannot be overridden");
            return false;
        }
        auto mine =
            std::find_if(keys.fields.begin(), keys.fields.end(), [&](auto& f) { return f.first == key; });
        if (mine == keys.fields.end()) {
            keys.fields.emplace_back(key, &value);
        } else if (mine->second->kind == JsonNode::Kind::Object && value.kind == JsonNode::Kind::Object) {
            // A component: its keys are merged one by one.
            auto merged = std::make_unique<JsonNode>(*mine->second);
            // Works on a copy, because the parsed node is shared by all instances of the prefab.
            // Merging goes one level deep: {"shape": S, "color": A} with {"color": B} keeps S, but
            // an object nested inside a component is replaced whole.
            for (auto& f : value.fields) {
                JsonNode* old = nullptr;
                for (auto& m : merged->fields)
                    if (m.key == f.key) old = &m.value;
                if (old)
                    *old = f.value;
                else
                    merged->fields.push_back(f);
            }
            // Moving the owner leaves the node at its address, so the pointer stays good. A later
            // override copies this merged node in turn, so overrides stack.
            mine->second = merged.get();
            load.merged.push_back(std::move(merged));
        } else {
            // Lists, numbers, texts and values of unequal kinds replace the old value whole.
            mine->second = &value;
        }
    }
    return true;
}

// On false the context holds the error and the object may be left half built, for loadFile() to
// destroy with its root. Overrides must be applied before creation, and children built before
// unused overrides can be told.
bool SceneFiles::build(Load& load, const JsonNode& given, ObjectId parent, const std::string& parentPath,
                       SiblingNames& siblings, const std::vector<PendingOverride>& inherited, int depth) {
    ParseContext& ctx = load.ctx;
    // Roots have depth 0. This bounds the recursion, also for a prefab that holds itself among its
    // children.
    if (depth > kMaxObjectDepth) {
        ctx.fail(given, parent, "objects nest too deep");
        return false;
    }
    if (given.kind != JsonNode::Kind::Object) {
        ctx.fail(given, parent, std::string("expected an object, found ") + given.kindName());
        return false;
    }
    World& w = ctx.engine().world();
    const JsonNode* givenName = given.find("name");
    // A provisional path for errors. The name may come from the prefab, which is not read yet, so
    // "?" stands in for it.
    std::string where =
        parentPath + "/" + (givenName && givenName->kind == JsonNode::Kind::String ? givenName->text : "?");
    Keys keys;
    if (!collect(load, given, keys, where, 0)) return false;
    std::string name;
    const JsonNode* nameNode = keys.find("name");
    if (!nameNode) {
        ctx.fail(given, parent, "an object needs a \"name\"");
        return false;
    }
    if (!ctx.readText(*nameNode, parent, name)) return false;
    // Names are the steps of paths, so one holding "/" could not be told from two steps.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        ctx.fail(*nameNode, parent,
                 "an object's name must be non-empty and hold no \"/\", found \"" + name + "\"");
        return false;
    }
    // Passes the node's text, not the local `name`: the set keeps a view, and the local string
    // dies with this call while later siblings still compare against it.
    if (!siblings.add(nameNode->text)) {
        ctx.fail(*nameNode, parent,
                 "two objects named \"" + name + "\" under one parent; paths must be unique");
        return false;
    }
    // Overrides from above: those that end here apply, those that go deeper pass on to the children.
    std::vector<Override> own;
    for (const JsonNode* o : keys.overrides)
        for (auto& [path, patch] : o->fields) {
            if (patch.kind != JsonNode::Kind::Object) {
                ctx.fail(patch, where,
                         "an override is an object of keys, found " + std::string(patch.kindName()));
                return false;
            }
            own.push_back({path, &patch});
        }
    // Built only once `own` is complete, since growing that vector could move the entries these
    // pointers aim at. Own entries go before inherited ones; they are applied in order and the
    // last wins, so the outer object prevails.
    std::vector<PendingOverride> down;
    for (auto& o : own)
        down.push_back({&o, 0});
    for (const PendingOverride& p : inherited) {
        // For the path "Body/Roof/Lamp", Body passes it on with `at` 5, Roof with 10, and Lamp
        // finds its own name left and applies the patch. The test for "/" keeps Body from taking
        // "Bodywork/Roof".
        std::string_view rest = p.entry->path.substr(p.at);
        if (rest == name) {
            if (!applyOverride(load, *p.entry->patch, keys, where)) return false;
            p.entry->used = true;
        } else if (rest.size() > name.size() && rest.starts_with(name) && rest[name.size()] == '/') {
            down.push_back({p.entry, p.at + name.size() + 1});
        }
    }
    // The depth limit alone does not bound the total: objects with two children each pass a
    // million within twenty levels. The count runs over the whole scene.
    if (load.created.size() >= kMaxObjects) {
        ctx.fail(given, parent,
                 "the scene makes more than " + std::to_string(kMaxObjects) +
                     " objects (prefabs that use each other many times?)");
        return false;
    }
    ObjectId id = w.create(name, parent);
    // Recorded before any key is applied, so a failure in a key still leaves the root where
    // loadFile() finds it.
    load.created.push_back(id);
    GameObject& o = w.at(id);
    for (auto& [key, valuePtr] : keys.fields) {
        // The branches below do not return on error, so a failure of the previous key is noticed
        // here, and one of the last key after the loop.
        if (ctx.failed()) return false;
        const JsonNode& value = *valuePtr;
        if (key == "name") continue;
        Vec3 v;
        if (key == "tag")
            ctx.readText(value, id, o.tag);
        else if (key == "active") {
            bool on = true;
            if (ctx.readBool(value, id, on)) w.setActive(id, on);
        } else if (key == "position") {
            if (ctx.readVec3(value, id, v)) w.setLocalPosition(id, v);
        } else if (key == "rotation") {
            if (ctx.readVec3(value, id, v)) w.setLocalRotation(id, quatFromYawPitchRoll(v));
        } else if (key == "scale") {
            if (ctx.readVec3(value, id, v, true)) w.setLocalScale(id, v);
        } else if (key == "scripts")
            buildScripts(ctx, value, id);
        else if (const ComponentParser* p = parsers_.find(key))
            (*p)(ctx, value, id);
        else {
            // Reached when neither a built-in key nor a parser matched. Built-in keys are tried
            // first, so a parser registered under one of their names would not be called.
            std::string list;
            for (auto k : kObjectKeys)
                list += std::string(list.empty() ? "" : ", ") + std::string(k);
            for (auto& k : parsers_.keys())
                list += ", " + k;
            ctx.fail(value, id, "unknown key \"" + std::string(key) + "\" (known: " + list + ")");
        }
    }
    if (ctx.failed()) return false;
    if (!keys.children.empty()) where = parentPath + "/" + name; // the children's parent, as w.path(id)
    // One set for the prefab's children and the instance's own, so an instance cannot add a child
    // under a name the prefab already uses.
    SiblingNames children;
    for (const JsonNode* c : keys.children)
        if (!build(load, *c, id, where, children, down, depth + 1)) return false;
    // Only entries declared here are checked; inherited ones are checked by the object that
    // declared them. A path that matched only its first steps counts as unused.
    for (auto& ov : own)
        if (!ov.used) {
            ctx.fail(*ov.patch, id, "\"overrides\": no child at the path \"" + std::string(ov.path) + "\"");
            return false;
        }
    return true;
}

// Returns nothing: build() learns of a failure from the context. Required fields and list lengths
// are checked before any field is set.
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
        // The script joins its object before its fields are filled, so on a later error it goes
        // away with the object.
        Behaviour& script = static_cast<Behaviour&>(ctx.engine().addComponent(id, type->create()));
        if (const JsonNode* en = s.find("enabled")) {
            bool on = true;
            if (!ctx.readBool(*en, id, on)) return;
            script.setEnabled(on);
        }
        const JsonNode* fields = s.find("fields");
        // Goes through the declared fields, not the given ones, because it looks for what is
        // absent. An explicit null counts as absent for a required field.
        for (const FieldDesc& f : type->fields) {
            const JsonNode* given =
                fields && fields->kind == JsonNode::Kind::Object ? fields->find(f.name) : nullptr;
            if (f.required && (!given || given->kind == JsonNode::Kind::Null)) {
                ctx.fail(fields ? *fields : s, id,
                         "script " + typeName + " needs the field \"" + f.name + "\" (" +
                             fieldKindName(f.kind) + ")");
                return;
            }
            // Compares lengths only when both fields are given as lists: 3 entries against 2 fail
            // here. A value of another kind is left for setField() to report.
            const JsonNode* other = f.sameCountAs.empty() || !fields ? nullptr : fields->find(f.sameCountAs);
            if (given && other && given->kind == JsonNode::Kind::Array &&
                other->kind == JsonNode::Kind::Array && given->items.size() != other->items.size()) {
                ctx.fail(*given, id,
                         "\"" + f.name + "\" of " + typeName + " has " + std::to_string(given->items.size()) +
                             " entries and \"" + f.sameCountAs + "\" " + std::to_string(other->items.size()) +
                             ": one for each");
                return;
            }
        }
        // Without "fields" the script keeps the values it was created with.
        if (!fields) continue;
        if (fields->kind != JsonNode::Kind::Object) {
            ctx.fail(*fields, id, "\"fields\" must be an object of field names and values");
            return;
        }
        for (auto& [fname, value] : fields->fields) {
            const FieldDesc* f = type->findField(fname);
            if (!f) {
                std::string known;
                for (auto& k : type->fields)
                    known += (known.empty() ? "" : ", ") + k.name;
                ctx.fail(value, id,
                         "script " + typeName + " has no field \"" + fname + "\"" +
                             (known.empty() ? "" : " (fields: " + known + ")"));
                return;
            }
            setField(ctx, value, id, script, *f);
            if (ctx.failed()) return;
        }
    }
}

// Plain values are set at once; object references only after the tree is complete. The context's
// readers are expected to record their own errors, so a failed read just leaves the field alone.
void SceneFiles::setField(ParseContext& ctx, const JsonNode& v, ObjectId id, Behaviour& script,
                          const FieldDesc& f) {
    auto wrongKind = [&] {
        ctx.fail(v, id,
                 "field \"" + f.name + "\" of " + script.scriptType().name + " must be " +
                     fieldKindName(f.kind) + ", found " + v.kindName());
    };
    switch (f.kind) {
    case FieldKind::Int: {
        int64_t i;
        if (!ctx.readInt(v, id, i)) break;
        // Both ends are allowed: with limits 1 and 4, the values 0 and 5 are refused.
        if (i < f.least || i > f.most) {
            ctx.fail(v, id,
                     "field \"" + f.name + "\" of " + script.scriptType().name + " is " + std::to_string(i) +
                         "; it must lie from " + std::to_string(f.least) + " to " + std::to_string(f.most));
            break;
        }
        f.set(script, i);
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
        // Filled completely before it is set, so an unreadable entry leaves the field as it was.
        std::vector<float> list(v.items.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (!ctx.readFloat(v.items[i], id, list[i])) return;
        f.set(script, list);
        break;
    }
    case FieldKind::Object: {
        // Null leaves the field unset. For a required field it does not get this far, since
        // buildScripts() refuses it.
        if (v.kind == JsonNode::Kind::Null) break;
        if (v.kind != JsonNode::Kind::String) return wrongKind();
        // The callback runs after this call has returned, so the script and its field description
        // must both live until references are resolved.
        Behaviour* s = &script;
        const FieldDesc* fd = &f;
        ctx.reference(v, id, v.text, [s, fd](ObjectId target) { fd->set(*s, target); });
        break;
    }
    case FieldKind::ObjectList: {
        if (v.kind != JsonNode::Kind::Array) return wrongKind();
        // Filled in place as the references resolve; set once complete.
        auto list = std::make_shared<std::vector<ObjectId>>(v.items.size());
        // Each callback writes to its own index, so the order of resolving does not matter. A null
        // keeps its slot: ["A", null, "B"] gives three entries with the middle one empty, and
        // positions still match a list of the same count.
        for (size_t i = 0; i < v.items.size(); ++i) {
            const JsonNode& item = v.items[i];
            if (item.kind == JsonNode::Kind::Null) continue;
            if (item.kind != JsonNode::Kind::String) return wrongKind();
            ctx.reference(item, id, item.text, [list, i](ObjectId target) { (*list)[i] = target; });
        }
        Behaviour* s = &script;
        const FieldDesc* fd = &f;
        ParseContext* c = &ctx;
        const JsonNode* node = &v;
        // The checks need the resolved ids and finished objects below them. `node` points into the
        // cached document or a merged copy, which both last until the load ends.
        ctx.afterReferences([s, fd, list, c, node, id] {
            for (size_t i = 0; i < list->size() && !fd->contains.empty(); ++i)
                if (std::string missing = firstMissing(c->engine().world(), (*list)[i], fd->contains);
                    !missing.empty()) {
                    std::string all;
                    for (const std::string& n : fd->contains)
                        all += (all.empty() ? "" : ", ") + n;
                    // Blames the entry's own node, so the error points at its line. The message
                    // counts entries from 1.
                    c->fail(node->items[i], id,
                            "\"" + fd->name + "\" entry " + std::to_string(i + 1) + " (" +
                                c->engine().world().path((*list)[i]) + ") has no \"" + missing +
                                "\"; each needs " + all);
                    return;
                }
            for (size_t i = 0; i < list->size() && !fd->carries.empty(); ++i)
                if (!carriesScript(c->engine().world(), (*list)[i], fd->carries)) {
                    c->fail(node->items[i], id,
                            "\"" + fd->name + "\" entry " + std::to_string(i + 1) + " (" +
                                c->engine().world().path((*list)[i]) + ") carries no " + fd->carries +
                                " script; each needs one");
                    return;
                }
            // Comes after the `contains` check, because routeFault() stays silent about a route
            // that is not there.
            for (size_t i = 0; i < list->size(); ++i)
                for (const std::string& route : fd->routes)
                    if (std::string why = routeFault(c->engine().world(), (*list)[i], route); !why.empty()) {
                        c->fail(node->items[i], id,
                                "\"" + fd->name + "\" entry " + std::to_string(i + 1) + ": " + why);
                        return;
                    }
            // Set once, after all checks have passed, so the script never holds a partly filled or
            // refused list.
            fd->set(*s, *list);
        });
        break;
    }
    }
}

} // namespace sky
