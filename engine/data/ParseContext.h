#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Json.h"

namespace sky {

// What a component parser sees while a scene file is read: the engine, where it is (file, line, object
// path, for messages) and a way to ask for object references, which are resolved once all objects exist.
class ParseContext {
  public:
    ParseContext(Engine& engine, const std::vector<std::string>& files) : engine_(engine), files_(files) {}

    Engine& engine() { return engine_; }

    // Records the first error; later ones are dropped (they tend to follow from the first).
    void fail(const JsonNode& at, ObjectId object, std::string_view what);
    // The same for an object that does not exist yet, named by its path.
    void fail(const JsonNode& at, const std::string& objectPath, std::string_view what);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Typed readers: false (and an error) when the node does not hold that type.
    bool readFloat(const JsonNode& n, ObjectId o, float& out);
    bool readInt(const JsonNode& n, ObjectId o, int64_t& out);
    bool readBool(const JsonNode& n, ObjectId o, bool& out);
    bool readText(const JsonNode& n, ObjectId o, std::string& out);
    bool readVec2(const JsonNode& n, ObjectId o, Vec2& out);
    // Three numbers; a single number means the same on every axis when `allowScalar`.
    bool readVec3(const JsonNode& n, ObjectId o, Vec3& out, bool allowScalar = false);
    // "#rrggbb", "#rrggbbaa" or a list of 3 or 4 numbers from 0 to 1.
    bool readColor(const JsonNode& n, ObjectId o, Vec4& out);
    bool readColor3(const JsonNode& n, ObjectId o, Vec3& out);
    // A name from a fixed list; the error lists the allowed names.
    bool readChoice(const JsonNode& n, ObjectId o, const std::vector<std::string_view>& names, int& out);

    // Checks that every key of `n` is one of `known`; the error names the unknown key.
    bool onlyKeys(const JsonNode& n, ObjectId o, std::string_view what,
                  const std::vector<std::string_view>& known);

    // Asks for the object at `path` ("/Root/Child" from the scene's roots, "./Child" or "../Sibling" from
    // `from`). `done` runs after every object exists; a path that leads nowhere is a load error.
    void reference(const JsonNode& n, ObjectId from, std::string path, std::function<void(ObjectId)> done);
    // Work that needs references resolved first (binding buttons to script operations).
    void afterReferences(std::function<void()> work) { late_.push_back(std::move(work)); }

    // Run by the loader.
    void resolveReferences();
    void runLate();

  private:
    struct PendingRef {
        const JsonNode* node;
        ObjectId from;
        std::string path;
        std::function<void(ObjectId)> done;
    };

    Engine& engine_;
    const std::vector<std::string>& files_;
    std::string error_;
    std::vector<PendingRef> refs_;
    std::vector<std::function<void()>> late_;
};

template <class C> class ComponentKeys;

// Parses one component key of an object ("mesh", "text", ...).
using ComponentParser = std::function<void(ParseContext&, const JsonNode&, ObjectId)>;

class ComponentParsers {
  public:
    void add(std::string key, ComponentParser parser) { parsers_.emplace(std::move(key), std::move(parser)); }
    // Reads component C by the table of its C::sceneKeys; hooks go on the result (see ComponentKeys.h).
    template <class C> ComponentKeys<C>& add(const std::string& key);
    const ComponentParser* find(std::string_view key) const {
        auto it = parsers_.find(std::string(key));
        return it == parsers_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> keys() const;

  private:
    std::unordered_map<std::string, ComponentParser> parsers_;
};

// Meshes, cameras, the environment and the UI elements.
void addBuiltinParsers(ComponentParsers& parsers);

} // namespace sky
