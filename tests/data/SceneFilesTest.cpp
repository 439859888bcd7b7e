/*
 * Checks how scene files become live objects, and how a mistake in one is reported. The fixture
 * writes JSON into a fresh folder, loads it through the scene loader and inspects the engine's
 * world; an empty string from the load means success, anything else is the error text. Loading
 * joins prefabs, overrides, component tables, script fields and references by path, and each of
 * these is tested both working and failing. A failed load must leave the world empty, which lets
 * one test run many bad scenes through the same engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../ObjectPath.h"
#include "../TestFolder.h"
#include "../core/Probe.h"
#include "engine/core/Visuals.h"
#include "engine/data/ComponentKeys.h"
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
        // Scene files name scripts by type, so a type has to be registered with the engine before
        // a scene that uses it is loaded.
        engine.scripts().add(Probe::scriptTypeInfo());
        files = std::make_unique<SceneFiles>(dir.string(), parsers);
        engine.setSceneLoader(files.get());
        Probe::journal = &journal;
    }
    void TearDown() override {
        // The journal goes before the engine when the fixture is destroyed, so scripts that are
        // still alive must not find it any more.
        Probe::journal = nullptr;
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the loader opens it.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Overwrites the same file on each call, so a test can load one scene after another and expect
    // errors under a single file name.
    std::string load(const std::string& text) {
        write("Test.json", text);
        return files->load(engine, "Test");
    }
    std::string file() const { return (dir / "Test.json").string(); }
};

TEST_F(SceneFixture, BuildsObjectsComponentsAndResolvesReferences) {
    // The prefab has its own name, but an instance goes by the name given in the scene: this one
    // is found as Box.
    write("prefabs/Crate.json", R"({"name": "Crate", "mesh": {"shape": "box", "color": "#ff0000"},
        "children": [{"name": "Lid", "position": [0, 1, 0]}]})");
    fs::create_directories(dir / "prefabs/kit");
    write("prefabs/kit/Lamp.json", R"({"name": "Lamp", "children": [{"name": "Bulb"}]})");
    std::string err = load(R"({"objects": [
      {"name": "Root", "tag": "Player", "position": [1, 2, 3], "rotation": [90, 0, 0], "children": [
        {"name": "Box", "prefab": "Crate", "position": [5, 0, 0], "children": [{"name": "Extra"}]},
        {"name": "Lamp", "prefab": "kit/Lamp"},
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
    // The hex colour becomes three numbers from 0 to 1, so ff0000 is (1, 0, 0).
    EXPECT_EQ(w.at(box).get<MeshRenderer>()->material.color, Vec3(1, 0, 0));
    EXPECT_TRUE(w.find("Lid")) << "prefab children";
    EXPECT_TRUE(w.find("Extra")) << "instance children are added after the prefab's";
    EXPECT_TRUE(w.find("Bulb")) << "a prefab from a folder of prefabs";
    EXPECT_FALSE(w.find("Hidden"));
    // Only the creation call is there, since loading runs no frame and therefore no start or
    // update.
    EXPECT_EQ(journal, (std::vector<std::string>{"brain:awake"}));
    UiButton& button = componentOf<UiButton>(w, w.find("Btn"), "Btn");
    // The button's target and operation were joined while loading, so the button can run without
    // any lookup by name here.
    ASSERT_TRUE(button.op);
    runButton(w, button);
    EXPECT_EQ(journal.back(), "brain:Ping");
}

TEST_F(SceneFixture, ObjectFieldsTakePathsAbsoluteAndRelative) {
    // Holds one field of each kind the file can fill here: a reference, a list of references, two
    // numbers and a vector.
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
    Holder* h = &componentOf<Holder>(w, w.find("H"), "H");
    // C is inactive and so cannot be found by name; the path reaches it because paths follow the
    // tree and not the index of active names.
    EXPECT_EQ(w.at(h->one).name(), "C") << "references reach inactive objects too";
    ASSERT_EQ(h->many.size(), 3u);
    EXPECT_EQ(h->many[0], w.find("A"));
    // The path starts at H itself: the two dots step up from H to the level of the roots, and A/B
    // leads down from there.
    EXPECT_EQ(h->many[1], w.find("B"));
    // A null entry becomes an empty handle but keeps its place, so the list still has three
    // entries.
    EXPECT_FALSE(h->many[2]);
    EXPECT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->count, 3);
    EXPECT_EQ(h->spot, Vec3(1, 2, 3));
}

// /A/B holds C0 to C19 on lines 3 to 22, and then C3 again on line 23.
std::string manySiblings() {
    std::string s = "{\"objects\": [\n {\"name\": \"A\", \"children\": [{\"name\": \"B\", \"children\": [\n";
    for (int i = 0; i < 20; ++i)
        s += "  {\"name\": \"C" + std::to_string(i) + "\"},\n";
    return s + "  {\"name\": \"C3\"}]}]}]}";
}

TEST_F(SceneFixture, ErrorsNameFileLinePathAndReason) {
    // 1e39 fits a double but not a float, whose limit is about 3.4e38, so it is caught when the
    // field is read and the error knows the object. 1e400 does not even fit a double and stops the
    // parser, which knows only the line. 3000000000 is above 2147483647, the largest 32-bit
    // integer.
    struct Case {
        std::string scene;
        std::string expect; // after "<file>:"
    } cases[] = {
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"scripts\": [{\"type\": \"Nope\"}]}]}",
         "3: /A: unknown script type \"Nope\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"scripts\": [{\"type\": \"Probe\", \"fields\": {\n   "
         "\"lable\": \"x\"}}]}]}",
         "4: /A: script Probe has no field \"lable\" (fields: label)"},
        {"{\"objects\": [\n {\"name\": \"A\", \"children\": [\n  {\"name\": \"B\",\n   \"button\": "
         "{\"onClick\": {\"target\": \"/A\", \"op\": \"Ping\"}}}]}]}",
         "4: /A/B: no script on /A has the operation \"Ping\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"button\": {\"onClick\": {\"target\": \"/Missing\", "
         "\"op\": \"Ping\"}}}]}",
         "3: /A: no object at the path \"/Missing\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"colour\": 1}]}", "3: /A: unknown key \"colour\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"mesh\": {\"shape\": \"blob\"}}]}",
         "3: /A: unknown value \"blob\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"position\": [1, 2]}]}", "3: /A: expected three numbers"},
        {"{\"objects\": [\n {\"name\": \"A\"},\n {\"name\": \"A\"}]}", "3: two objects named \"A\""},
        // Among siblings too many to compare one by one, and deeper down.
        {manySiblings(), "23: /A/B: two objects named \"C3\" under one parent"},
        {"{\"objects\": [\n {\"tag\": \"x\"}]}", "2: an object needs a \"name\""},
        {"{\"objects\": [\n {\"name\": \"A\", \"prefab\": \"Ghost\"}]}", "2: /A: prefab \"Ghost\": "},
        {"{\"objects\": [\n {\"name\": \"A\", \"prefab\": \"../Test\"}]}",
         "2: /A: a prefab is named by plain names"},
        {"{\"objects\": [\n {\"name\": \"A\", \"prefab\": \"levels//Test\"}]}",
         "2: /A: a prefab is named by plain names"},
        {"{\"objects\": [\n {\"name\": \"A\", \"prefab\": \"levels/.hidden\"}]}",
         "2: /A: a prefab is named by plain names"},
        {"{\"objects\": [\n {\"name\": \"A\", \"prefab\": \"levels/Ghost\"}]}",
         "2: /A: prefab \"levels/Ghost\": "},
        {"{\"objecs\": []}", "1: unknown key \"objecs\""},
        {"{\"objects\": [\n {\"name\": \"A\", \"text\": {\"color\": \"red\"}}]}", "2: /A: expected a colour"},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"position\": [0, 1e39, 0]}]}",
         "3: /A: the number 1e+39 is out of range"},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"position\": [0, 1e400, 0]}]}", "3: number overflow"},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"camera\": {\"priority\": 3000000000}}]}",
         "3: /A: the integer 3000000000 is out of range"},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"camera\": {\"fov\": 60, \"zoom\": 2}}]}",
         "3: /A: unknown key \"zoom\" in \"camera\" (known: fov, near, far, priority)"},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"driveControl\": {}}]}",
         "3: /A: \"driveControl\" needs \"kind\""},
        {"{\"objects\": [\n {\"name\": \"A\",\n  \"rect\": {\"anchor\": \"middle\"}}]}",
         "3: /A: unknown anchor \"middle\""},
    };
    for (auto& c : cases) {
        std::string err = load(c.scene);
        // Compares the start of the error with the file path and the colon after it, hence the one
        // extra character.
        EXPECT_EQ(err.substr(0, file().size() + 1), file() + ":") << err;
        // Many scenes put the mistake on a later line than the object's name, so the number must
        // be that of the offending value and not of the object around it.
        EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err << "\nwanted: " << c.expect;
        // The next case loads into the same world without any clearing in between, so leftovers
        // would add up and show here.
        EXPECT_EQ(engine.world().roots().size(), 0u) << "nothing of a failed scene stays: " << c.scene;
    }
    // The cases share one journal, and some of them name a real Probe script, so a script created
    // before its scene failed would have written awake.
    EXPECT_TRUE(journal.empty()) << "no script of a failed scene was created";
}

// A script whose list names groups that must hold certain parts, beside a list of one entry for each.
class Roster : public ScriptOf<Roster, Script> {
  public:
    // A rule such as containing or sameCountAs belongs to the field named just before it, so the
    // order of these calls matters.
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type = ScriptTypeBuilder<Roster>("Roster")
                                           .field("groups", &Roster::groups)
                                           .containing({"Lid", "Hinge"})
                                           .field("starts", &Roster::starts)
                                           .sameCountAs("groups")
                                           .build();
        return type;
    }
    std::vector<ObjectId> groups, starts;
};

TEST_F(SceneFixture, AListsGroupsMustHoldTheirPartsAndMatchItsPartnerList) {
    engine.scripts().add(Roster::scriptTypeInfo());
    // Hinge sits inside Box and not directly under G1, so a part may lie at any depth. G2 has a
    // Lid but no Hinge and fails. The line break inside this text counts towards the line numbers
    // expected below.
    const std::string groups = R"({"name": "G1", "children": [{"name": "Lid"}, {"name": "Box", "children": [
        {"name": "Hinge"}]}]}, {"name": "G2", "children": [{"name": "Lid"}]})";
    struct Case {
        std::string fields, error;
    };
    for (const Case& c :
         std::vector<Case>{{R"("groups": ["/G1"], "starts": ["/G1"])", ""},
                           {R"("groups": ["/G1",
                 "/G2"], "starts": ["/G1", "/G2"])",
                            ":4: /R: \"groups\" entry 2 (/G2) has no \"Hinge\"; each needs Lid, Hinge"},
                           {R"("groups": ["/G1"],
                 "starts": ["/G1", "/G2"])",
                            ":4: /R: \"starts\" of Roster has 2 entries and \"groups\" 1: one for each"}}) {
        SCOPED_TRACE(c.fields);
        std::string err = load("{\"objects\": [" + groups +
                               ",\n {\"name\": \"R\", \"scripts\": [{\"type\": "
                               "\"Roster\", \"fields\": {" +
                               c.fields + "}}]}]}");
        if (c.error.empty()) {
            EXPECT_EQ(err, "");
            ASSERT_TRUE(engine.world().find("R"));
            World& w = engine.world();
            EXPECT_EQ(componentOf<Roster>(w, w.find("R"), "R").groups.size(), 1u);
        } else {
            // The whole error is compared, so rewording a message in the loader means changing it
            // here too.
            EXPECT_EQ(err, file() + c.error);
            EXPECT_FALSE(engine.world().find("G1")) << "nothing of a failed scene stays";
        }
        // A case that loads leaves its objects behind, and G1 would then still be found when a
        // later case checks that nothing stayed.
        engine.world().destroyScene();
        engine.world().flushDestroyed();
    }
}

// A script that carries a number kept to a range, and one whose list names objects that must carry it.
class Par : public ScriptOf<Par, Script> {
  public:
    // Both ends of the range are allowed: 10 and 20 load, while 9 and 21 are refused.
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type =
            ScriptTypeBuilder<Par>("Par").field("seconds", &Par::seconds).inRange(10, 20).build();
        return type;
    }
    int seconds = 0;
};
class Course : public ScriptOf<Course, Script> {
  public:
    // Asks that each listed object has a Par script on it, which can be checked only once the
    // referenced objects are known.
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type =
            ScriptTypeBuilder<Course>("Course").field("legs", &Course::legs).carrying("Par").build();
        return type;
    }
    std::vector<ObjectId> legs;
};

TEST_F(SceneFixture, ListedObjectsMustCarryTheirScriptAndNumbersKeepToTheirRange) {
    engine.scripts().add(Par::scriptTypeInfo());
    engine.scripts().add(Course::scriptTypeInfo());
    struct Case {
        const char* secondsOfL2; // "" for a leg without the script
        std::string error;
    };
    for (const Case& c :
         std::vector<Case>{{"10", ""},
                           {"20", ""},
                           {"", ":3: /C: \"legs\" entry 2 (/L2) carries no Par script; each needs one"},
                           {"9", ":2: /L2: field \"seconds\" of Par is 9; it must lie from 10 to 20"},
                           {"21", ":2: /L2: field \"seconds\" of Par is 21; it must lie from 10 to 20"}}) {
        SCOPED_TRACE(c.secondsOfL2);
        // Tests the first character, which is the closing zero of an empty text, so an empty entry
        // makes a leg without any scripts.
        std::string l2 = *c.secondsOfL2
                             ? std::string(R"(, "scripts": [{"type": "Par", "fields": {"seconds": )") +
                                   c.secondsOfL2 + "}}]"
                             : "";
        std::string err =
            load(R"({"objects": [{"name": "L1", "scripts": [{"type": "Par", "fields": {"seconds": 15}}]},
 {"name": "L2")" +
                 l2 + R"(},
 {"name": "C", "scripts": [{"type": "Course", "fields": {"legs": ["/L1", "/L2"]}}]}]})");
        if (c.error.empty()) {
            EXPECT_EQ(err, "");
            World& w = engine.world();
            EXPECT_EQ(componentOf<Course>(w, w.find("C"), "C").legs.size(), 2u);
            // Only the cases without an error get here, and both of them hold digits, so the
            // conversion has a number to read.
            EXPECT_EQ(componentOf<Par>(w, w.find("L2"), "L2").seconds, std::stoi(c.secondsOfL2));
        } else {
            EXPECT_EQ(err, file() + c.error);
            EXPECT_FALSE(engine.world().find("L1")) << "nothing of a failed scene stays";
        }
        engine.world().destroyScene();
        engine.world().flushDestroyed();
    }
}

// A script whose list names levels, each with a route to drive: its children are the points.
class Itinerary : public ScriptOf<Itinerary, Script> {
  public:
    // The two rules work on the same list: each level must hold a Way, and the children of that
    // Way, in order, must form a route.
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type = ScriptTypeBuilder<Itinerary>("Itinerary")
                                           .field("levels", &Itinerary::levels)
                                           .containing({"Way"})
                                           .routes({"Way"})
                                           .build();
        return type;
    }
    std::vector<ObjectId> levels;
};

TEST_F(SceneFixture, ARouteThatCannotBeDrivenIsALoadErrorNamingIt) {
    engine.scripts().add(Itinerary::scriptTypeInfo());
    struct Case {
        std::string points, error;
    };
    const std::string head = ":4: /R: \"levels\" entry 1: the route /L/Way ";
    for (
        const Case& c : std::vector<Case>{
            {R"([0, 0, 0]}, {"name": "P1", "position": [0, 0, -20]}, {"name": "P2", "position": [8, 0, -20])",
             ""},
            {"", head + "has 0 points; a route needs at least two"},
            {R"([0, 0, 0])", head + "has 1 point; a route needs at least two"},
            {R"([0, 0, 0]}, {"name": "P1", "position": [0, 0, -20]}, {"name": "P2", "position": [0, 0, -20])",
             head + "has points 2 and 3 closer than 0.5 m on the ground; each point needs a step from the "
                    "one before"},
            {R"([5, 0, 5]}, {"name": "P1", "position": [5, 3, 5])", head + "has points 1 and 2 closer"},
        }) {
        SCOPED_TRACE(c.points);
        // The case text begins as the value of P0's position and may run on into further objects;
        // the brace added here closes whichever object came last. An empty text leaves the route
        // without children.
        std::string points = c.points.empty() ? "" : R"({"name": "P0", "position": )" + c.points + "}";
        std::string err =
            load(R"({"objects": [{"name": "L", "children": [{"name": "Way", "children": [)" + points +
                 "]}]},\n" + R"( {"name": "R", "scripts": [{"type": "Itinerary", "fields": {)" + "\n" +
                 R"(  "levels": [)" + "\n" + R"(   "/L"]}}]}]})");
        if (c.error.empty())
            EXPECT_EQ(err, "");
        else
            EXPECT_EQ(err.rfind(file() + c.error, 0), 0u) << err;
        engine.world().destroyScene();
        engine.world().flushDestroyed();
    }
}

TEST_F(SceneFixture, SyntaxErrorsAndMissingFilesAreClear) {
    std::string err = load("{\n \"objects\": [\n  {\"name\": \"A\",}\n ]\n}");
    // The comma before the closing brace stops the parser before there are any objects, so the
    // error has a file and line but no object path.
    EXPECT_EQ(err.rfind(file() + ":line 3", 0), 0u) << err;
    EXPECT_FALSE(files->exists("Nope"));
    EXPECT_FALSE(files->exists("../Test"));
    EXPECT_NE(files->loadFile(engine, (dir / "Nope.json").string()).find("cannot read the file"),
              std::string::npos);
}

TEST_F(SceneFixture, AKeptObjectMayShareANameWithTheNextScenesRoot) {
    ObjectId kept = engine.world().create("Keeper");
    engine.world().commit(kept);
    engine.world().markPersistent(kept);
    EXPECT_EQ(load(R"({"objects": [{"name": "Keeper"}, {"name": "Other"}]})"), "");
    // The check for equal names covers the roots of the file being loaded, not what already stands
    // in the world: one kept object and two new ones make three.
    EXPECT_EQ(engine.world().roots().size(), 3u);
}

// The read-ahead takes in the scene and every prefab down its chains, so the load reads no file; only the
// load of the scene read ahead uses what was read.
TEST_F(SceneFixture, AScenePreparedAheadLoadsWhatWasReadThen) {
    write("prefabs/Wheel.json", R"({"name": "Wheel", "mesh": {"shape": "cylinder"}})");
    write("prefabs/Car.json", R"({"name": "Car", "children": [{"name": "Front", "prefab": "Wheel"}]})");
    write("prefabs/Loop.json", R"({"name": "L", "children": [{"name": "M", "prefab": "Loop"}]})");
    write("Test.json", R"({"objects": [{"name": "A", "prefab": "Car"},
        {"name": "B", "active": false, "children": [{"name": "C", "prefab": "Car"}]},
        {"name": "D", "scripts": [{"type": "Probe", "fields": {"label": "x"}}]}]})");
    write("Other.json", R"({"objects": [{"name": "O"}]})");
    files->prepare("Test");
    // With the files gone, the load can succeed only from what was read ahead, including the wheel
    // that is reached through the car.
    for (const char* f : {"Test.json", "prefabs/Wheel.json", "prefabs/Car.json"})
        fs::remove(dir / f);
    ASSERT_EQ(files->load(engine, "Test"), "");
    World& w = engine.world();
    for (const char* path : {"/A/Front", "/B/C/Front"}) {
        // Looks up by path because B is inactive, and nothing beneath it can be found by name.
        ObjectId wheel = w.atPath({}, path);
        ASSERT_TRUE(wheel) << path;
        EXPECT_TRUE(w.at(wheel).get<MeshRenderer>()) << path;
    }
    // A single awake shows that reading ahead creates no scripts; only the load does.
    EXPECT_EQ(journal, (std::vector<std::string>{"x:awake"}));

    // Anything else reads afresh: the next load of the scene, and another scene's load.
    w.destroyScene();
    // The first load used up what was read ahead, so this one goes to the disk, where the file no
    // longer exists.
    EXPECT_NE(files->load(engine, "Test").find("cannot read the file"), std::string::npos);
    files->prepare("Test");
    EXPECT_EQ(files->load(engine, "Other"), "");
    EXPECT_TRUE(w.find("O"));
    // A prefab that holds itself is read once ahead, not without end; the load says what is wrong.
    write("Test.json", R"({"objects": [{"name": "A", "prefab": "Loop"}]})");
    files->prepare("Test");
    std::string err = files->load(engine, "Test");
    EXPECT_NE(err.find("nest too deep"), std::string::npos) << err;
}

TEST_F(SceneFixture, APrefabThatUsesItselfIsAnErrorNotAHang) {
    // Here the prefab names itself at its top level, where the test before had it come back
    // through a child.
    write("prefabs/Loop.json", R"({"name": "L", "prefab": "Loop"})");
    std::string err = load(R"({"objects": [{"name": "A", "prefab": "Loop"}]})");
    EXPECT_NE(err.find("prefabs nest too deep"), std::string::npos) << err;
}

// A component the way physics or the vehicle will add one: a struct with defaults and its table.
enum class Gear { Park, Drive, Reverse };
// Not a component of its own: its members are filled through the gearbox that holds it, under keys
// that sit beside the gearbox's own.
struct Springs {
    float stiffness = 1;
    Vec3 tint{0.0f};
};
struct Gearbox : ComponentOf<Gearbox> {
    // These initial values are what a scene gets for a key it leaves out, so changing one changes
    // the scenes that rely on it.
    float ratio = 3.5f;
    int gears = 5;
    bool automatic = true;
    std::string label = "stock";
    Vec2 range{0, 1};
    Vec3 mount{0.0f};
    Vec3 scale{1.0f};
    Vec3 glow{0.0f};
    Vec4 paint{1, 1, 1, 1};
    Gear gear = Gear::Park;
    Springs springs;
    // Ties each key to a member. Scalar lets one number fill all three parts of a vector, and
    // Color accepts a hex text or three numbers. The names given for gear follow the order of the
    // enumerators, so the third, reverse, gives Gear::Reverse; the two lists must stay in step.
    // The last two entries go through springs to reach a member inside it.
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("ratio", &Gearbox::ratio)
            .add("gears", &Gearbox::gears)
            .add("automatic", &Gearbox::automatic)
            .add("label", &Gearbox::label)
            .add("range", &Gearbox::range)
            .add("mount", &Gearbox::mount)
            .add("scale", &Gearbox::scale, Keys::Scalar)
            .add("glow", &Gearbox::glow, Keys::Color)
            .add("paint", &Gearbox::paint)
            .add("gear", &Gearbox::gear, {"park", "drive", "reverse"})
            .add("stiffness", &Gearbox::springs, &Springs::stiffness)
            .add("springTint", &Gearbox::springs, &Springs::tint, Keys::Color);
    }
};

TEST_F(SceneFixture, AComponentIsReadFromItsTable) {
    // The loader was built in SetUp, before this call, and still knows the new key, so it must be
    // using this same set of parsers and not a copy taken then.
    parsers.add<Gearbox>("gearbox");
    ASSERT_EQ(load(R"({"objects": [
      {"name": "Plain", "gearbox": {}},
      {"name": "Set", "gearbox": {"ratio": 4, "gears": 6, "automatic": false, "label": "sport", "range": [2, 3],
        "mount": [1, 2, 3], "scale": 2, "glow": "#ff0000", "paint": [0, 0.5, 1, 0.5], "gear": "reverse",
        "stiffness": 9, "springTint": [0, 1, 0]}}
    ]})"),
              "");
    World& w = engine.world();
    const Gearbox& plain = componentOf<Gearbox>(w, w.find("Plain"), "Plain");
    EXPECT_EQ(plain.ratio, 3.5f) << "keys left out keep the struct's defaults";
    EXPECT_EQ(plain.label, "stock");
    EXPECT_EQ(plain.gear, Gear::Park);
    const Gearbox& g = componentOf<Gearbox>(w, w.find("Set"), "Set");
    EXPECT_EQ(g.ratio, 4);
    EXPECT_EQ(g.gears, 6);
    EXPECT_FALSE(g.automatic);
    EXPECT_EQ(g.label, "sport");
    EXPECT_EQ(g.range, Vec2(2, 3));
    EXPECT_EQ(g.mount, Vec3(1, 2, 3));
    // The file gives the single number 2, which is spread over all three axes.
    EXPECT_EQ(g.scale, Vec3(2));
    EXPECT_EQ(g.glow, Vec3(1, 0, 0));
    EXPECT_EQ(g.paint, Vec4(0, 0.5f, 1, 0.5f));
    EXPECT_EQ(g.gear, Gear::Reverse);
    EXPECT_EQ(g.springs.stiffness, 9);
    // The same kind of colour key as glow, but given as three numbers instead of a hex text.
    EXPECT_EQ(g.springs.tint, Vec3(0, 1, 0));

    // The list of known keys in the first message follows the order of the table, so adding or
    // moving an entry there changes the expected text.
    struct Case {
        const char* gearbox;
        std::string expect;
    } cases[] = {
        {"{\"ratios\": 1}",
         "unknown key \"ratios\" in \"gearbox\" (known: ratio, gears, automatic, label, range, "
         "mount, scale, glow, paint, gear, stiffness, springTint)"},
        {"{\"gear\": \"neutral\"}", "unknown value \"neutral\" (one of: park, drive, reverse)"},
        {"{\"gears\": 2.5}", "expected an integer"},
        {"{\"mount\": 2}", "expected three numbers"},
        {"{\"glow\": [1, 2]}", "expected a colour"},
        {"[]", "\"gearbox\" must be an object"},
    };
    for (auto& c : cases) {
        std::string err =
            load(std::string("{\"objects\": [\n {\"name\": \"A\",\n  \"gearbox\": ") + c.gearbox + "}]}");
        EXPECT_NE(err.find(file() + ":3: /A: " + c.expect), std::string::npos)
            << "got: " << err << "\nwanted: " << c.expect;
    }
}

TEST_F(SceneFixture, DeepNestingInAFileIsALoadErrorNamingFileAndLine) {
    // The brackets are never closed, but the depth limit is reached long before the end of the
    // text, so that is the error reported.
    std::string deep = "{\"objects\": [\n {\"name\": \"A\", \"tag\": ";
    for (int i = 0; i < 20000; ++i)
        deep += "[";
    EXPECT_EQ(load(deep), file() + ":line 2: lists and objects nest deeper than 256 levels");
    // This nesting is closed properly and is refused for its depth alone. The error must name the
    // prefab's file and line, not those of the scene that uses it.
    write("prefabs/Deep.json",
          "{\"name\": \"D\",\n \"tag\":" + std::string(20000, '[') + std::string(20000, ']') + "}");
    std::string err = load("{\"objects\": [{\"name\": \"A\", \"prefab\": \"Deep\"}]}");
    EXPECT_NE(err.find((dir / "prefabs/Deep.json").string() + ":line 2: lists and objects nest deeper"),
              std::string::npos)
        << err;
}

TEST_F(SceneFixture, PrefabsThatMultiplyStopAtTheObjectLimit) {
    // Each level uses the next twice: 2^20 objects from 21 tiny files.
    for (int i = 0; i < 20; ++i)
        write("prefabs/P" + std::to_string(i) + ".json",
              "{\"name\": \"p\", \"children\": [{\"name\": \"a\", \"prefab\": \"P" + std::to_string(i + 1) +
                  "\"}, {\"name\": \"b\", \"prefab\": \"P" + std::to_string(i + 1) + "\"}]}");
    // The last prefab has no children and ends the chain.
    write("prefabs/P20.json", "{\"name\": \"leaf\"}");
    std::string err = load(R"({"objects": [{"name": "Bomb", "prefab": "P0"}]})");
    EXPECT_NE(err.find("prefabs/P"), std::string::npos) << "names a file: " << err;
    // 2^20 is 1048576, more than five times the limit, so the load has to stop while it is still
    // building and not count afterwards.
    EXPECT_NE(err.find("the scene makes more than 200000 objects"), std::string::npos) << err;
    EXPECT_EQ(engine.world().roots().size(), 0u);
    // No object may stay alive either, roots or not, although a great many had been made by the
    // time the limit was hit.
    EXPECT_EQ(engine.world().liveCount(), 0u);
}

TEST_F(SceneFixture, OverridesChangeAPrefabsPartsByPath) {
    // The bus changes a label inside the sign it contains, so a scene that overrides the same
    // label sets a second layer on top of the first.
    write("prefabs/Bus.json", R"({"name": "Bus", "children": [
        {"name": "Body", "mesh": {"shape": "roundedBox", "size": [2, 1, 6], "color": "#ffffff"}, "children": [
          {"name": "Roof", "mesh": {"shape": "box", "size": [2, 0.1, 6], "color": "#ffffff"}}]},
        {"name": "Sign", "prefab": "Sign", "overrides": {"Label": {"text": {"text": "inner"}}}}]})");
    write("prefabs/Sign.json",
          R"({"name": "Sign", "children": [{"name": "Label", "text": {"text": "Depot", "size": 30}}]})");
    ASSERT_EQ(load(R"({"objects": [
      {"name": "Bus1", "prefab": "Bus"},
      {"name": "Bus2", "prefab": "Bus", "overrides": {
        "Body/Roof": {"mesh": {"color": "#ff0000"}, "position": [0, 2, 0]},
        "Body": {"tag": "Red"},
        "Sign/Label": {"text": {"text": "Harbour"}}}}
    ]})"),
              "");
    World& w = engine.world();
    auto at = [&](std::string_view path) -> GameObject& {
        ObjectId id;
        // Walks the path one name at a time, starting after the leading slash, with an empty
        // handle standing for the level of the roots. In /Bus2/Body the first slash found is at 5
        // and gives Bus2. For Body none is left, so the end is set to the length, 10, and the next
        // start of 11 ends the loop.
        for (size_t i = 1, slash; i < path.size(); i = slash + 1) {
            slash = std::min(path.find('/', i), path.size());
            id = w.childByName(id, path.substr(i, slash - i));
        }
        return expected(w.get(id), std::string(path));
    };
    auto mesh = [&](std::string_view path) -> MeshRenderer& {
        return expected(at(path).get<MeshRenderer>(), "the mesh of " + std::string(path));
    };
    auto text = [&](std::string_view path) -> UiText& {
        return expected(at(path).get<UiText>(), "the text of " + std::string(path));
    };
    EXPECT_EQ(mesh("/Bus2/Body/Roof").material.color, Vec3(1, 0, 0));
    // The override names only the colour, so it is laid over the prefab's mesh key by key and does
    // not replace the component.
    EXPECT_EQ(mesh("/Bus2/Body/Roof").size, Vec3(2, 0.1f, 6)) << "the rest of the component stays";
    EXPECT_EQ(at("/Bus2/Body/Roof").localPosition(), Vec3(0, 2, 0));
    EXPECT_EQ(at("/Bus2/Body").tag, "Red");
    EXPECT_EQ(mesh("/Bus2/Body").shape, Shape::RoundedBox);
    EXPECT_EQ(mesh("/Bus1/Body/Roof").material.color, Vec3(1)) << "other instances keep theirs";
    // The sign's own file says Depot; the bus prefab changes it to inner, and this instance adds
    // no override of its own.
    EXPECT_EQ(text("/Bus1/Sign/Label").text, "inner");
    EXPECT_EQ(text("/Bus2/Sign/Label").text, "Harbour") << "the outer override wins";
    // The size comes from the sign's file and passes through both overrides, since neither of them
    // mentions it.
    EXPECT_EQ(text("/Bus2/Sign/Label").fontSize, 30);

    // A path has to be complete from the top of the instance: Roof exists, but under Body, so Roof
    // alone is not found. The name cannot be changed, and a misspelt key inside an override is
    // refused just as it is in a plain object.
    struct Case {
        const char* overrides;
        std::string expect;
    } cases[] = {
        {"\"Body/Rooof\": {\"tag\": \"x\"}", "3: /B: \"overrides\": no child at the path \"Body/Rooof\""},
        {"\"Roof\": {\"tag\": \"x\"}", "3: /B: \"overrides\": no child at the path \"Roof\""},
        {"\"Body\": {\"name\": \"x\"}", "3: /B/Body: \"name\" cannot be overridden"},
        {"\"Body\": 3", "3: /B: an override is an object of keys"},
        {"\"Body/Roof\": {\"mesh\": {\"colour\": 1}}", "unknown key \"colour\" in \"mesh\""},
    };
    for (auto& c : cases) {
        std::string err = load(
            std::string("{\"objects\": [\n {\"name\": \"B\", \"prefab\": \"Bus\", \"overrides\": {\n  ") +
            c.overrides + "}}]}");
        EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err << "\nwanted: " << c.expect;
    }
}

} // namespace
} // namespace sky::test
