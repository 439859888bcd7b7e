#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../TestFolder.h"
#include "../core/Probe.h"
#include "engine/core/Visuals.h"
#include "engine/data/SceneFiles.h"
#include "engine/ui/UiLayout.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

// A fresh scenes folder per test, with files written by the test.
struct SceneFixture : ::testing::Test {
    fs::path dir;
    Engine engine;
    ComponentParsers parsers;
    std::unique_ptr<SceneFiles> files;
    std::vector<std::string> journal;

    void SetUp() override {
        dir = freshTestFolder("scenes");
        fs::create_directories(dir / "prefabs");
        addBuiltinParsers(parsers);
        engine.scripts().add(Probe::scriptTypeInfo());
        files = std::make_unique<SceneFiles>(dir.string(), parsers);
        engine.setSceneLoader(files.get());
        Probe::journal = &journal;
    }
    void TearDown() override {
        Probe::journal = nullptr;
        fs::remove_all(dir);
    }
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    std::string load(const std::string& text) {
        write("Test.json", text);
        return files->load(engine, "Test");
    }
    std::string file() const { return (dir / "Test.json").string(); }
};

TEST_F(SceneFixture, BuildsObjectsComponentsAndResolvesReferences) {
    write("prefabs/Crate.json", R"({"name": "Crate", "mesh": {"shape": "box", "color": "#ff0000"},
        "children": [{"name": "Lid", "position": [0, 1, 0]}]})");
    std::string err = load(R"({"objects": [
      {"name": "Root", "tag": "Player", "position": [1, 2, 3], "rotation": [90, 0, 0], "children": [
        {"name": "Box", "prefab": "Crate", "position": [5, 0, 0], "children": [{"name": "Extra"}]},
        {"name": "Hidden", "active": false}
      ]},
      {"name": "Brain", "scripts": [{"type": "Probe", "fields": {"label": "brain"}}]},
      {"name": "Canvas", "canvas": {}, "children": [
        {"name": "Btn", "rect": {"anchor": "topLeft", "size": [200, 80]}, "image": {"color": "#336699"},
         "button": {"onClick": {"target": "/Brain", "op": "Ping"}}},
        {"name": "Label", "rect": {}, "text": {"text": "Hi", "size": 40}}
      ]}
    ]})");
    ASSERT_EQ(err, "");
    World& w = engine.world();
    ObjectId root = w.find("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(w.at(root).tag, "Player");
    ObjectId box = w.find("Box");
    ASSERT_TRUE(box);
    ASSERT_TRUE(w.at(box).get<MeshRenderer>()) << "the prefab's components come along";
    EXPECT_EQ(w.at(box).get<MeshRenderer>()->material.color, Vec3(1, 0, 0));
    EXPECT_TRUE(w.find("Lid")) << "prefab children";
    EXPECT_TRUE(w.find("Extra")) << "instance children are added after the prefab's";
    EXPECT_FALSE(w.find("Hidden"));
    EXPECT_EQ(journal, (std::vector<std::string>{"brain:awake"}));
    auto* button = w.at(w.find("Btn")).get<UiButton>();
    ASSERT_TRUE(button && button->op);
    runButton(w, *button);
    EXPECT_EQ(journal.back(), "brain:Ping");
}

TEST_F(SceneFixture, ObjectFieldsTakePathsAbsoluteAndRelative) {
    struct Holder : ScriptOf<Holder, Script> {
        static const ScriptType& scriptTypeInfo() {
            static const ScriptType t = ScriptTypeBuilder<Holder>("Holder")
                                            .field("one", &Holder::one)
                                            .field("many", &Holder::many)
                                            .field("speed", &Holder::speed)
                                            .field("count", &Holder::count)
                                            .field("spot", &Holder::spot)
                                            .build();
            return t;
        }
        ObjectId one;
        std::vector<ObjectId> many;
        float speed = 0;
        int count = 0;
        Vec3 spot{0.0f};
    };
    engine.scripts().add(Holder::scriptTypeInfo());
    ASSERT_EQ(load(R"({"objects": [
      {"name": "A", "children": [{"name": "B"}, {"name": "C", "active": false}]},
      {"name": "H", "scripts": [{"type": "Holder", "fields": {
        "one": "/A/C", "many": ["/A", "../A/B", null], "speed": 2.5, "count": 3, "spot": [1, 2, 3]}}]}
    ]})"),
              "");
    World& w = engine.world();
    auto* h = w.at(w.find("H")).get<Holder>();
    ASSERT_TRUE(h);
    EXPECT_EQ(w.at(h->one).name(), "C") << "references reach inactive objects too";
    ASSERT_EQ(h->many.size(), 3u);
    EXPECT_EQ(h->many[0], w.find("A"));
    EXPECT_EQ(h->many[1], w.find("B"));
    EXPECT_FALSE(h->many[2]);
    EXPECT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->count, 3);
    EXPECT_EQ(h->spot, Vec3(1, 2, 3));
}

TEST_F(SceneFixture, ErrorsNameFileLinePathAndReason) {
    struct Case {
        const char* scene;
        std::string expect; // after "<file>:"
    } cases[] = {
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"scripts\": [{\"type\": \"Nope\"}]}]}",
         "3: /A: unknown script type \"Nope\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"scripts\": [{\"type\": \"Probe\", \"fields\": {\n   \"lable\": \"x\"}}]}]}",
         "4: /A: script Probe has no field \"lable\" (fields: label)"},
        {"{\"objects\": [\n {\"name\": \"A\", \"children\": [\n  {\"name\": \"B\",\n   \"button\": {\"onClick\": {\"target\": \"/A\", \"op\": \"Ping\"}}}]}]}",
         "4: /A/B: no script on /A has the operation \"Ping\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"button\": {\"onClick\": {\"target\": \"/Missing\", \"op\": \"Ping\"}}}]}",
         "3: /A: no object at the path \"/Missing\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"colour\": 1}]}", "3: /A: unknown key \"colour\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"mesh\": {\"shape\": \"blob\"}}]}", "3: /A: unknown value \"blob\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"position\": [1, 2]}]}", "3: /A: expected three numbers"},
        {"{\"objects\": [\n {\"name\": \"A\"},\n {\"name\": \"A\"}]}", "3: two objects named \"A\""},
        {"{\"objects\": [\n {\"tag\": \"x\"}]}", "2: an object needs a \"name\""},
        {"{\"objects\": [\n {\"name\": \"A\", \"prefab\": \"Ghost\"}]}", "2: /A: prefab \"Ghost\": "},
        {"{\"objects\": [\n {\"name\": \"A\", \"prefab\": \"../Test\"}]}", "2: /A: a prefab is named by a plain name"},
        {"{\"objecs\": []}", "1: unknown key \"objecs\""},
        {"{\"objects\": [\n {\"name\": \"A\", \"text\": {\"color\": \"red\"}}]}", "2: /A: expected a colour"},
    };
    for (auto& c : cases) {
        std::string err = load(c.scene);
        EXPECT_EQ(err.substr(0, file().size() + 1), file() + ":") << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err << "\nwanted: " << c.expect;
        EXPECT_EQ(engine.world().roots().size(), 0u) << "nothing of a failed scene stays: " << c.scene;
    }
    EXPECT_TRUE(journal.empty()) << "no script of a failed scene was created";
}

TEST_F(SceneFixture, SyntaxErrorsAndMissingFilesAreClear) {
    std::string err = load("{\n \"objects\": [\n  {\"name\": \"A\",}\n ]\n}");
    EXPECT_EQ(err.rfind(file() + ":line 3", 0), 0u) << err;
    EXPECT_FALSE(files->exists("Nope"));
    EXPECT_FALSE(files->exists("../Test"));
    EXPECT_NE(files->loadFile(engine, (dir / "Nope.json").string()).find("cannot read the file"), std::string::npos);
}

TEST_F(SceneFixture, AKeptObjectMayShareANameWithTheNextScenesRoot) {
    ObjectId kept = engine.world().create("Keeper");
    engine.world().commit(kept);
    engine.world().markPersistent(kept);
    EXPECT_EQ(load(R"({"objects": [{"name": "Keeper"}, {"name": "Other"}]})"), "");
    EXPECT_EQ(engine.world().roots().size(), 3u);
}

TEST_F(SceneFixture, APrefabThatUsesItselfIsAnErrorNotAHang) {
    write("prefabs/Loop.json", R"({"name": "L", "prefab": "Loop"})");
    std::string err = load(R"({"objects": [{"name": "A", "prefab": "Loop"}]})");
    EXPECT_NE(err.find("prefabs nest too deep"), std::string::npos) << err;
}

} // namespace
} // namespace sky::test
