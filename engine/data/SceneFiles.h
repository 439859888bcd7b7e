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
//    <component key>: {...} for each component (mesh, camera, environment, canvas, rect, text, ...)}
// A prefab instance takes the prefab's object and replaces its keys with the instance's own, except
// "children", which are added after the prefab's.
// Every error names the file, the line, the object's path and what is wrong; nothing of a scene that
// fails to load stays in the world.
class SceneFiles : public SceneLoader {
public:
    SceneFiles(std::string root, const ComponentParsers& parsers);
    bool exists(std::string_view name) const override;
    std::string load(Engine& engine, std::string_view name) override;
    // Loads one file (a scene or a test fixture) into the engine.
    std::string loadFile(Engine& engine, const std::string& path);
    const std::string& root() const { return root_; }

private:
    struct Document {
        JsonNode node;
        std::string error;
    };
    const Document& read(const std::string& path);
    bool build(ParseContext& ctx, const JsonNode& node, ObjectId parent, std::vector<ObjectId>& created,
               int depth);
    bool expandPrefab(ParseContext& ctx, const JsonNode& node, JsonNode& out, const std::string& where, int depth);
    void buildScripts(ParseContext& ctx, const JsonNode& list, ObjectId id);
    void setField(ParseContext& ctx, const JsonNode& value, ObjectId id, Behaviour& script, const FieldDesc& f);

    std::string root_;
    const ComponentParsers& parsers_;
    std::vector<std::string> files_;                  // index = JsonNode::file
    std::map<std::string, std::unique_ptr<Document>> cache_; // files read by the load under way
    std::vector<std::unique_ptr<JsonNode>> instances_; // expanded prefab instances of the load under way
};

} // namespace sky
