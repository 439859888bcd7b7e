#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Json.h"
#include "engine/data/ParseContext.h"

namespace sky {

// Reads scenes from `<root>/<Name>.json` and prefabs from `<root>/prefabs/<name>.json`.
//
// A scene file is {"objects": [object, ...]}. An object is
//   {"name": "...", "tag": "...", "active": true, "position": [x,y,z], "rotation": [yaw,pitch,roll],
//    "scale": [x,y,z] | s, "prefab": "name", "children": [object, ...],
//    "scripts": [{"type": "Loading", "enabled": true, "fields": {"Bus": "/World/Bus", ...}}],
//    "overrides": {"Child/Path": {key: value, ...}, ...},
//    <component key>: {...} for each component (mesh, camera, environment, animation, canvas, rect,
//    text, ...)}
// A prefab instance takes the prefab's object and replaces its keys with the instance's own, except
// "children", which are added after the prefab's.
// "overrides" changes objects below this one, typically the parts of a prefab, without repeating them:
//   {"name": "Bus2", "prefab": "Bus", "overrides": {"Body/Roof": {"mesh": {"color": "#d04030"}}}}
// Each path names a child from this object down; its keys replace the child's, and a component's object
// is merged key by key (the roof keeps its shape and size, only the colour changes). "name", "prefab",
// "children" and "overrides" cannot be overridden. An outer object's override wins over an inner one's. A
// path that names no child is an error.
// Every error names the file, the line, the object's path and what is wrong; nothing of a scene that
// fails to load stays in the world.
class SceneFiles : public SceneLoader {
  public:
    // Limits on what one load may make, so a hostile or broken file fails instead of exhausting memory
    // or the stack. The whole town is a few thousand objects.
    static constexpr size_t kMaxObjects = 200'000;
    static constexpr int kMaxObjectDepth = 48; // objects inside objects
    static constexpr int kMaxPrefabChain = 8;  // prefabs based on prefabs

    SceneFiles(std::string root, const ComponentParsers& parsers);
    bool exists(std::string_view name) const override;
    std::string load(Engine& engine, std::string_view name) override;
    // Reads the scene's file and every prefab file it names, and the prefabs those name, for the next
    // load of the scene (any other load reads afresh).
    void prepare(std::string_view name) override;
    // Loads one file (a scene or a test fixture) into the engine.
    std::string loadFile(Engine& engine, const std::string& path);
    const std::string& root() const { return root_; }

  private:
    struct Document {
        JsonNode node;
        std::string error;
    };
    struct Load;
    struct Keys;
    struct Override;
    struct PendingOverride;
    class SiblingNames;
    const Document& read(const std::string& path);
    // Reads each prefab named anywhere in `node` that is not read yet, adding its document to `found`.
    void readPrefabs(const JsonNode& node, std::vector<const Document*>& found);
    bool collect(Load& load, const JsonNode& node, Keys& out, const std::string& where, int chain);
    bool applyOverride(Load& load, const JsonNode& patch, Keys& keys, const std::string& where);
    // `parentPath` is w.path(parent) ("" for a root), carried down so no object climbs its parents.
    // `siblings`: the names of the parent's children made so far.
    bool build(Load& load, const JsonNode& node, ObjectId parent, const std::string& parentPath,
               SiblingNames& siblings, const std::vector<PendingOverride>& inherited, int depth);
    void buildScripts(ParseContext& ctx, const JsonNode& list, ObjectId id);
    void setField(ParseContext& ctx, const JsonNode& value, ObjectId id, Behaviour& script,
                  const FieldDesc& f);

    std::string root_;
    const ComponentParsers& parsers_;
    std::vector<std::string> files_; // index = JsonNode::file
    // Files read by the load under way, each once however often it is used, or read ahead for the
    // scene file `prepared_`.
    std::map<std::string, std::unique_ptr<Document>> cache_;
    std::string prepared_;
};

} // namespace sky
