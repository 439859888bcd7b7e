/*
 * Checks the mini map from its arithmetic up to its scene keys. MapView turns ground positions
 * into pixels around the bus, MapIndex follows which marked objects are active in a world, and
 * collectMapSprites combines the two into a list in drawing order. The MapWorld tests build a
 * tree, commit it, let the index watch the world and then collect. Further tests hold the index
 * against a full search of the world, count its work while a town is swapped, and load the map
 * keys from files written on the spot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "../ObjectPath.h"
#include "../TestFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/data/ComponentKeys.h"
#include "engine/data/SceneFiles.h"
#include "engine/ui/MiniMap.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

const ScreenRect kRect{{100, 100}, {300, 300}}; // centre (200, 200), 100 pixels to each edge

// The caller's text goes into both checks, since a failure is reported at these lines and not at
// the case that caused it.
void expectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// The scale is 100 pixels divided by the range, so at range 50 a point 20 m north lies 40 px up,
// at y 160. With the map turned to an eastward heading, (40, 20) is 30 m ahead of the bus at (10,
// 20) and lands 30 px above the centre, at (200, 170).
TEST(MiniMap, ProjectsTheGroundAroundTheBusHeadingUpOrNorthUp) {
    const Vec2 bus{10, 20}, north{0, -1}, east{1, 0}, south{0, 1};
    struct Case {
        const char* what;
        float range;
        bool rotate;
        Vec2 forward, point, screen;
    } cases[] = {
        {"north-up: 20 m north is 20 px up", 100, false, east, {10, 0}, {200, 180}},
        {"north-up: 30 m east is to the right", 100, false, east, {40, 20}, {230, 200}},
        {"north-up: the bus itself is the centre", 100, false, south, bus, {200, 200}},
        {"a shorter range draws larger", 50, false, north, {10, 0}, {200, 160}},
        {"heading north: as north-up", 100, true, north, {10, 0}, {200, 180}},
        {"heading east: east is up", 100, true, east, {40, 20}, {200, 170}},
        {"heading east: north is to the left", 100, true, east, {10, 10}, {190, 200}},
        {"heading south: north is down", 100, true, south, {10, 0}, {200, 220}},
        {"heading south: east is to the left", 100, true, south, {40, 20}, {170, 200}},
        {"a forward of any length", 100, true, east * 7.0f, {40, 20}, {200, 170}},
        {"no forward at all: north-up", 100, true, Vec2(0), {10, 0}, {200, 180}},
    };
    for (auto& c : cases) {
        UiMiniMap map;
        map.range = c.range;
        map.rotate = c.rotate;
        MapView view = MapView::of(kRect, map, bus, c.forward);
        expectNear(view.toScreen(c.point), c.screen, c.what);
    }
}

// The whole offset from the centre shrinks by one factor, which keeps the direction. (400, 250) is
// (200, 50) off the centre, and a margin of 10 leaves 90 px, so the factor is 0.45 and the result
// (290, 222.5). Clamping x and y separately would give (290, 250) and point the wrong way.
TEST(MiniMap, PointsBeyondTheEdgeArePulledInTowardTheCentre) {
    struct Case {
        Vec2 point, held;
    } cases[] = {
        {{260, 230}, {260, 230}},    // inside: stays
        {{500, 200}, {290, 200}},    // right, 10 px inside the edge
        {{200, -100}, {200, 110}},   // above
        {{500, 500}, {290, 290}},    // diagonal: into the corner
        {{400, 250}, {290, 222.5f}}, // keeps its direction from the centre
        {{-1e6f, 200}, {110, 200}},
    };
    for (auto& c : cases)
        expectNear(clampToEdge(kRect, c.point, 10), c.held,
                   "from " + std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
}

// A world with map marks, the index hearing it.
struct MapWorld : ::testing::Test {
    Engine engine;
    World& w = engine.world();
    MapIndex index;
    std::vector<MapSprite> sprites;

    // Leaves the new object uncommitted: the caller commits it or its root once the tree is built.
    // The yaw is in degrees about the vertical axis, and 90 turns the object's -z from north to
    // west.
    ObjectId mark(const char* name, ObjectId parent, Vec3 at, MapMark m, float yaw = 0) {
        ObjectId id = w.create(name, parent);
        w.setLocalPosition(id, at);
        w.setLocalRotation(id, glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
        engine.add<MapMark>(id) = m;
        return id;
    }
    static MapMark icon(MapIcon i) {
        MapMark m;
        m.icon = i;
        return m;
    }
    // Range 100 on kRect makes one metre one pixel, so the expected values can be read as metres.
    // Each call replaces what the previous one left in sprites.
    void collect(bool rotate = true) {
        UiMiniMap map;
        map.range = 100;
        map.rotate = rotate;
        collectMapSprites(w, index, map, kRect, 10, sprites);
    }
    // The result points into sprites, so it must not be used after the next collect.
    const MapSprite* first(MapSprite::Kind kind) const {
        for (auto& s : sprites)
            if (s.kind == kind) return &s;
        return nullptr;
    }
};

TEST_F(MapWorld, TheIndexFollowsWhatIsActiveInTheHierarchy) {
    ObjectId town = w.create("Town");
    ObjectId street = mark("Street", town, Vec3(0), MapMark{});
    ObjectId plain = w.create("Tree", town);
    w.commit(town);
    index.watch(w); // takes in what is already active
    EXPECT_EQ(index.features(), std::vector<ObjectId>{street});

    // This tree is made after watch, so the index has to hear of it through the commit. The goal
    // has an icon and is listed under markers, while the street without one is a feature.
    ObjectId level = w.create("Level");
    ObjectId goal = mark("Goal", level, Vec3(0), icon(MapIcon::Goal));
    w.commit(level);
    EXPECT_EQ(index.markers(), std::vector<ObjectId>{goal});

    // Only the parents are switched; the marked children keep their own setting and still have to
    // leave the lists and come back.
    w.setActive(level, false);
    w.setActive(town, false);
    EXPECT_TRUE(index.features().empty());
    EXPECT_TRUE(index.markers().empty());
    w.setActive(town, true);
    w.setActive(level, true);
    EXPECT_EQ(index.features(), std::vector<ObjectId>{street});
    EXPECT_EQ(index.markers(), std::vector<ObjectId>{goal});

    // The level stays active here, so the goal has to leave the list because it was destroyed and
    // not because of a switch.
    w.destroy(goal);
    w.flushDestroyed();
    EXPECT_TRUE(index.markers().empty());
    (void)plain;
}

TEST_F(MapWorld, TheBusArrowSitsInTheMiddlePointingUpAndTheMapTurnsWithIt) {
    ObjectId root = w.create("World");
    // Turned a quarter to the left: the bus's nose (its -z) points west.
    mark("Bus", root, Vec3(0, 0, 0), icon(MapIcon::Bus), 90);
    ObjectId goal = mark("Goal", root, Vec3(-50, 0, 0), icon(MapIcon::Goal));
    MapMark street;
    street.size = {10, 80};
    street.offset = {0, 10};
    // A street turned like the bus runs east-west; its offset along its own z (the bus's back) goes east.
    mark("Street", root, Vec3(0, 0, -30), street, 90);
    w.commit(root);
    index.watch(w);

    collect();
    // All three pointers are used up before the next collect refills the list.
    const MapSprite *bus = first(MapSprite::Bus), *g = first(MapSprite::Goal), *s = first(MapSprite::Shape);
    ASSERT_TRUE(bus && g && s);
    EXPECT_EQ(sprites.back().kind, MapSprite::Bus) << "the bus draws on top";
    expectNear(bus->center, {200, 200}, "bus in the middle");
    expectNear(bus->across, {0, -1}, "the arrow's point is up");
    expectNear(g->center, {200, 150}, "the goal 50 m ahead, west, is up");
    // Its middle is 30 m north of the bus and 10 m east: heading west, north is to the right and east down.
    expectNear(s->center, {230, 210}, "street centre");
    // The sign is ignored because a bar looks the same whichever end its direction points to.
    EXPECT_NEAR(std::abs(s->along.y), 1, 1e-4f) << "the street's length runs up the screen";
    expectNear(s->half, {5, 40}, "its half width and half length in pixels");

    collect(false);
    expectNear(first(MapSprite::Bus)->across, {-1, 0}, "north-up the arrow points west");
    expectNear(first(MapSprite::Goal)->center, {150, 200}, "and the goal is to the left");

    // Neither a commit nor a new watch follows the move, so the position has to be read at collect
    // time. The goal is 5000 m straight ahead, and the 10 px margin holds it 90 px above the
    // centre, at y 110.
    w.setLocalPosition(goal, Vec3(-5000, 0, 0));
    collect();
    EXPECT_FALSE(first(MapSprite::Goal)) << "beyond the map the spot becomes a pointer";
    const MapSprite* pin = first(MapSprite::GoalBeyond);
    ASSERT_TRUE(pin);
    expectNear(pin->center, {200, 110}, "a far goal waits on the edge, in its direction");
    expectNear(pin->across, {0, -1}, "and points that way");
}

TEST_F(MapWorld, TheRouteIsALineOfBarsUnderTheGoalsAndTheBus) {
    ObjectId root = w.create("World");
    mark("Bus", root, Vec3(0, 0, 0), icon(MapIcon::Bus)); // heading north
    mark("Goal", root, Vec3(40, 0, -60), icon(MapIcon::Goal));
    w.commit(root);
    index.watch(w);
    // 60 m north, then 40 m east; a last leg far beyond the map is left out.
    const std::vector<Vec2> route{{0, 0}, {0, -60}, {40, -60}, {3000, -60}, {3000, 0}};
    UiMiniMap map;
    map.range = 100;
    collectMapSprites(w, index, map, kRect, 10, sprites, route);
    std::vector<const MapSprite*> bars;
    for (const MapSprite& s : sprites)
        if (s.kind == MapSprite::Shape) bars.push_back(&s);
    // Five points make four legs. The third runs out to 3000 m but starts at (40, -60), on the
    // map, so it stays; the fourth lies wholly at 3000 m east.
    ASSERT_EQ(bars.size(), 3u) << "the leg out of reach is dropped";
    float half = kMapRouteWidth * 0.5f; // one pixel a metre at this range
    expectNear(bars[0]->center, {200, 170}, "the first leg's middle, 30 m ahead");
    // The first leg is 60 m long, so half of it is 30 px. Each end is lengthened by half the width
    // and rounded by the same amount, so that neighbouring bars overlap at a corner instead of
    // leaving a notch.
    expectNear(bars[0]->half, {half, 30 + half}, "round ends reach past each corner");
    EXPECT_FLOAT_EQ(bars[0]->radius, half);
    expectNear(bars[1]->center, {220, 140}, "the second leg, to the right");
    // Bars come first, then the goal, then the bus, because later sprites cover earlier ones.
    EXPECT_EQ(sprites.back().kind, MapSprite::Bus);
    EXPECT_EQ(sprites[sprites.size() - 2].kind, MapSprite::Goal) << "the goal over the line";
}

TEST_F(MapWorld, FeaturesOutOfReachAndEverythingWithoutABusAreLeftOut) {
    ObjectId root = w.create("World");
    mark("Near", root, Vec3(20, 0, 0), MapMark{});
    MapMark wide;
    // The centre is 300 m away, but half of the 400 m length reaches back to 100 m, the edge of
    // the map. A test on the centre alone would lose this one.
    wide.size = {400, 10};
    mark("WideFarCentre", root, Vec3(300, 0, 0), wide); // its west end reaches the map
    mark("Far", root, Vec3(300, 0, 300), MapMark{});
    w.commit(root);
    index.watch(w);
    collect();
    EXPECT_TRUE(sprites.empty()) << "no bus, no map";

    ObjectId bus = mark("Bus", root, Vec3(0), icon(MapIcon::Bus));
    // The root is already live, so the bus that joined it later is committed by itself.
    w.commit(bus);
    collect();
    int shapes = 0;
    for (auto& s : sprites)
        shapes += s.kind == MapSprite::Shape;
    EXPECT_EQ(shapes, 2) << "the near feature and the one that reaches in";
}

// What the index must hold, found the slow way: every active marked object, features and markers apart,
// in the order they last became active.
void expectIndexMatchesTheWorld(World& w, const MapIndex& index, const std::string& after) {
    // Each id is paired with the stamp of its last activation, which gives the order the index has
    // to keep. The order of the walk through the world does not matter.
    std::vector<std::pair<uint64_t, ObjectId>> features, markers;
    w.forEach([&](ObjectId id, GameObject& o) {
        const MapMark* m = o.get<MapMark>();
        if (!m || !o.activeInHierarchy()) return;
        (m->icon == MapIcon::None ? features : markers).push_back({o.activatedAt(), id});
    });
    auto ids = [](std::vector<std::pair<uint64_t, ObjectId>>& list) {
        std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<ObjectId> out;
        for (auto& [at, id] : list)
            out.push_back(id);
        return out;
    };
    // A failed ASSERT leaves only this function, so the caller has to check for it before going
    // on.
    ASSERT_EQ(index.features(), ids(features)) << "features after " << after;
    ASSERT_EQ(index.markers(), ids(markers)) << "markers after " << after;
}

// Objects made, switched, moved between parents and destroyed at random, their slots reused by others
// with and without marks: the index lists exactly what the world has active, feature for feature.
TEST_F(MapWorld, TheIndexHoldsWhatIsActiveThroughEverySwitchMoveAndReuse) {
    Random random(27);
    std::vector<ObjectId> objects;
    std::set<uint32_t> slotsUsed;
    int reused = 0;
    // Needs at least one object; the loop below makes one whenever the list is empty. The upper
    // end of range is exclusive, so the size itself is never drawn as an index.
    auto any = [&] { return objects[size_t(random.range(0, int(objects.size())))]; };
    auto make = [&](ObjectId parent) {
        ObjectId id = w.create("Thing", parent);
        int kind = random.range(0, 4); // none, a feature, a bus, a goal
        if (kind) engine.add<MapMark>(id).icon = MapIcon(kind - 1);
        // One object in four is already off when it is committed, so the index also meets marks
        // that have not been active yet.
        if (random.range(0, 4) == 0) w.setActive(id, false);
        w.commit(id);
        objects.push_back(id);
        // The insert fails when the slot number was seen before, and that is what counts as a
        // reuse.
        reused += !slotsUsed.insert(id.index).second;
    };
    index.watch(w);
    for (int i = 0; i < 3; ++i)
        make({});
    for (int step = 0; step < 3000; ++step) {
        // Drops the ids that the last destroy made invalid, so that any() hands out only objects
        // that still exist.
        std::erase_if(objects, [&](ObjectId id) { return !w.valid(id); });
        // Of ten draws, three make an object, five switch one, one moves one and one destroys one.
        // With no objects left the draw is skipped and a make is forced.
        int op = objects.empty() ? 0 : random.range(0, 10);
        std::string what;
        if (op < 3) {
            make(objects.empty() || random.range(0, 3) == 0 ? ObjectId{} : any());
            what = "a make";
        } else if (op < 8) {
            ObjectId id = any();
            w.setActive(id, !w.activeSelf(id));
            what = "a switch";
        } else if (op < 9) {
            // Both ids are drawn freely, so the new parent can be the object itself or one below
            // it; nothing here filters such pairs out.
            w.setParent(any(), random.range(0, 4) == 0 ? ObjectId{} : any());
            what = "a move";
        } else {
            w.destroy(any());
            w.flushDestroyed();
            what = "a destroy";
        }
        // Reading after only some steps lets holes gather over several switches before they close.
        if (random.range(0, 3) == 0) {
            // Stops the run at the first mismatch, with the operation and step in the message;
            // otherwise one error would be reported again on later reads.
            ASSERT_NO_FATAL_FAILURE(
                expectIndexMatchesTheWorld(w, index, what + " at step " + std::to_string(step)));
        }
    }
    // Guards the test itself: with few reused slots, the run would say little about stale entries.
    EXPECT_GT(reused, 100) << "slots of destroyed objects made again";
}

// A generated town of `pieces` street pieces (each an asphalt mark and a kerb without one) and as many
// spare pieces switched off, read by the scene loader into a world the index already watches. Its set-up
// frame swaps the town for the spares piece by piece, then the map reads once: the work the index does
// then, per piece.
double setUpWorkPerPiece(int pieces, const char* folder) {
    fs::path dir = freshTestFolder(folder);
    fs::create_directories(dir / "prefabs");
    // The asphalt has to stay the first child, because the expected list further down takes
    // children()[0] of each piece.
    std::ofstream(dir / "prefabs" / "Piece.json")
        << R"({"name": "Piece", "children": [{"name": "Asphalt", "map": {"size": [10, 20]}}, {"name": "Kerb"}]})";
    std::string town, spare;
    for (int i = 0; i < pieces; ++i) {
        // Lays the pieces in rows of 40, 10 m apart, with 20 m between rows: piece 41 stands at
        // [10, 0, 20].
        std::string at = "[" + std::to_string(i % 40 * 10) + ", 0, " + std::to_string(i / 40 * 20) + "]";
        std::string n = std::to_string(i);
        // The name starts in one raw string and ends in the next, with the number between them:
        // Road1, Road2 and so on. The comma is left out before the first piece, as JSON requires.
        town += std::string(i ? "," : "") + R"({"name": "Road)" + n +
                R"(", "prefab": "Piece", "position": )" + at + "}";
        spare += std::string(i ? "," : "") + R"({"name": "Spare)" + n +
                 R"(", "prefab": "Piece", "active": false})";
    }
    std::ofstream(dir / "Town.json") << R"({"objects": [{"name": "Town", "children": [)" + town +
                                            R"(]}, {"name": "Spare", "children": [)" + spare + "]}]}";
    Engine engine;
    ComponentParsers parsers;
    addBuiltinParsers(parsers);
    SceneFiles files(dir.string(), parsers);
    MapIndex index;
    World& w = engine.world();
    index.watch(w);
    std::string error = files.load(engine, "Town");
    // Removed before the error is looked at, so that the folder goes on both ways out.
    fs::remove_all(dir);
    if (!error.empty()) {
        // The ASSERT macros cannot be used in a function that returns a value, so the failure is
        // added by hand. The huge result then breaks the caller's limits as well.
        ADD_FAILURE() << error;
        return 1e9;
    }
    const auto& roads = w.at(objectAtPath(w, "Town")).children();
    const auto& spares = w.at(objectAtPath(w, "Spare")).children();
    EXPECT_EQ(index.features().size(), size_t(pieces));

    // Taken after loading and after the read just above, so the difference covers only the swap
    // and the single read that follows it.
    uint64_t before = index.work();
    for (int i = 0; i < pieces; ++i) {
        w.setActive(roads[i], false);
        w.setActive(spares[i], true);
    }
    std::vector<ObjectId> want;
    for (ObjectId piece : spares)
        want.push_back(w.at(piece).children()[0]);
    // This is the one read after all the switches. It has to come before the work is taken below,
    // or its pass would not be counted.
    EXPECT_EQ(index.features(), want) << "the spares' asphalt, in the order it came on";
    return double(index.work() - before) / pieces;
}

// Counts work instead of time, so the speed of the machine plays no part. If a switch searched the
// whole town, the cost per piece would grow about eightfold from 150 to 1200 pieces; the limit
// allows 5 percent.
TEST(MapIndexCost, SwappingATownPieceByPieceCostsTheSameWorkPerPieceInATownEightTimesLarger) {
    double small = setUpWorkPerPiece(150, "map-cost-small");
    double large = setUpWorkPerPiece(1200, "map-cost-large");
    // Each piece: its asphalt off, the spare's on, and the read's pass over both entries.
    EXPECT_LE(small, 4.0);
    EXPECT_LE(large, small * 1.05) << "per piece, town of 150: " << small << ", of 1200: " << large;
}

// The "map" and "minimap" keys as the scene files hold them.
struct MapKeys : ::testing::Test {
    fs::path dir = freshTestFolder("map-keys");
    Engine engine;
    ComponentParsers parsers;
    std::unique_ptr<SceneFiles> files;
    void SetUp() override {
        addBuiltinParsers(parsers);
        // Made here and not as a plain member, so that the parsers are filled in before SceneFiles
        // is given them.
        files = std::make_unique<SceneFiles>(dir.string(), parsers);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Overwrites the same file on each call and returns the error text, which is empty on success.
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before it is read.
    std::string load(const std::string& text) {
        std::ofstream(dir / "Test.json") << text;
        return files->load(engine, "Test");
    }
};

TEST_F(MapKeys, ReadWhatTheyHold) {
    ASSERT_EQ(load(R"({"objects": [
        {"name": "Road", "map": {"shape": "disc", "size": [12, 3], "offset": [1, -2], "color": "#ff0000"}},
        {"name": "Bus", "map": {"icon": "bus"}},
        {"name": "Map", "minimap": {"range": 90, "rotate": false, "border": "#00000000"}}]})"),
              "");
    World& w = engine.world();
    const MapMark* road = &componentOf<MapMark>(w, w.find("Road"), "Road");
    EXPECT_EQ(road->shape, MapShape::Disc);
    EXPECT_EQ(road->size, Vec2(12, 3));
    EXPECT_EQ(road->offset, Vec2(1, -2));
    EXPECT_EQ(road->color, Vec3(1, 0, 0));
    EXPECT_EQ(road->icon, MapIcon::None);
    EXPECT_EQ(componentOf<MapMark>(w, w.find("Bus"), "Bus").icon, MapIcon::Bus);
    const UiMiniMap* map = &componentOf<UiMiniMap>(w, w.find("Map"), "Map");
    EXPECT_EQ(map->range, 90);
    EXPECT_FALSE(map->rotate);
    // The colour has eight digits, and the last two are the alpha.
    EXPECT_EQ(map->border.a, 0);
}

TEST_F(MapKeys, BadValuesNameFileLineAndObject) {
    struct Case {
        const char* value;
        const char* expect;
    } cases[] = {
        {R"("map": {"shape": "square"})", "unknown value \"square\""},
        {R"("map": {"icon": "car"})", "unknown value \"car\""},
        {R"("map": {"size": [0, 10]})", "\"size\" of \"map\" must be from 0.01 to 100000 m, found 0"},
        {R"("map": {"size": [10, -1]})", "\"size\" of \"map\" must be from 0.01 to 100000 m, found -1"},
        {R"("map": {"size": 10})", "expected two numbers"},
        {R"("map": {"color": "grey"})", "expected a colour"},
        {R"("map": {"radius": 3})", "unknown key \"radius\" in \"map\""},
        {R"("minimap": {"range": 0})", "\"range\" of \"minimap\" must be from 1 to 100000 m, found 0"},
        {R"("minimap": {"range": -40})", "found -40"},
        {R"("minimap": {"rotate": "yes"})", "expected"},
    };
    // The line breaks in the text put the tested value on the fourth line, inside Thing under Top.
    // That is where the ":4: /Top/Thing: " in the expected message comes from.
    for (auto& c : cases) {
        std::string err =
            load(std::string("{\"objects\": [\n {\"name\": \"Top\", \"children\": [\n  {\"name\": "
                             "\"Thing\",\n   ") +
                 c.value + "}]}]}");
        std::string file = (dir / "Test.json").string();
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the file, line and object.
        EXPECT_EQ(err.rfind(file + ":4: /Top/Thing: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err << "\nwanted: " << c.expect;
    }
}

} // namespace
} // namespace sky::test
