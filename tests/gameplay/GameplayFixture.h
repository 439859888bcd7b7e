#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "../ObjectPath.h"
#include "engine/core/Controls.h"
#include "engine/core/Engine.h"
#include "engine/data/SceneFiles.h"
#include "engine/store/MemoryStore.h"
#include "scripts/flow/Loading.h"
#include "scripts/gameplay/GameplayScripts.h"
#include "scripts/gameplay/PassengerWalkers.h"

namespace sky::test {

// Rigid bodies as far as scripts see them: which objects have one, which are frozen, how fast they go.
struct FakeBodies : BodyControl {
    std::unordered_set<ObjectId> bodies;
    std::unordered_map<ObjectId, bool> kinematic;
    bool hasBody(ObjectId id) const override { return bodies.count(id) > 0; }
    bool isKinematic(ObjectId id) const override {
        auto it = kinematic.find(id);
        return it != kinematic.end() && it->second;
    }
    void setKinematic(ObjectId id, bool k) override { kinematic[id] = k; }
    std::unordered_map<ObjectId, Vec3> velocities; // at rest unless a test sets one
    Vec3 velocity(ObjectId id) const override {
        auto it = velocities.find(id);
        return it != velocities.end() ? it->second : Vec3(0);
    }
};

// Records every clip played, with the game time of the call.
struct FakeClips : AnimationControl {
    struct Play {
        ObjectId id;
        std::string clip;
        double time;
    };
    Engine* engine = nullptr;
    std::vector<Play> plays;
    bool play(ObjectId id, std::string_view clip) override {
        plays.push_back({id, std::string(clip), engine->clock().time});
        return true;
    }
    void stop(ObjectId) override {}
    std::string_view playing(ObjectId) const override { return {}; }
    size_t count(ObjectId id) const {
        size_t n = 0;
        for (const Play& p : plays)
            n += p.id == id;
        return n;
    }
};

// A headless engine on the fixture scenes of this folder, 60 frames a second, with an in-memory store,
// fake physics and animation services and recorded sounds.
struct GameplayFixture : ::testing::Test {
    static constexpr double kFrame = 1.0 / 60;

    Engine engine;
    MemoryStore store;
    FakeBodies bodies;
    FakeClips clips;
    RecordingSound sound;
    ComponentParsers parsers;
    std::unique_ptr<SceneFiles> files;
    std::vector<std::string> logLines;

    void SetUp() override {
        engine.log().setEcho(false);
        registerGameplayScripts(engine.scripts());
        addBuiltinParsers(parsers);
        files = std::make_unique<SceneFiles>(SKYPORT_SOURCE_DIR "/tests/gameplay/scenes", parsers);
        engine.setSceneLoader(files.get());
        engine.provide<ProgressStore>(&store);
        engine.provide<BodyControl>(&bodies);
        engine.provide<SoundPlayer>(&sound);
        clips.engine = &engine;
        engine.provide<AnimationControl>(&clips);
    }

    World& world() { return engine.world(); }
    std::string& loadingTarget() {
        return Loading::Levelname(engine.slots());
    } // the animated loading's target
    void load(const std::string& scene) { ASSERT_TRUE(engine.loadSceneNow(scene)) << engine.fatalError(); }
    void frame() {
        engine.frame(kFrame);
        drainLog();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void drainLog() {
        for (std::string& l : engine.log().drain())
            logLines.push_back(std::move(l));
    }
    size_t logged(const std::string& line) {
        drainLog();
        size_t n = 0;
        for (const std::string& l : logLines)
            n += l == line;
        return n;
    }
    bool loggedContaining(const std::string& part) {
        drainLog();
        for (const std::string& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // An object by its path from a root ("Levels/Level1/Car"), active or not.
    ObjectId at(const std::string& path) { return objectAtPath(world(), path); }
    template <class T> T& script(const std::string& path) { return componentOf<T>(world(), at(path), path); }
    bool active(ObjectId id) { return world().valid(id) && world().activeInHierarchy(id); }
    Vec3 pos(ObjectId id) { return world().valid(id) ? world().worldPosition(id) : Vec3(NAN); }
    // Facing a point: the forward axis points at it (pitch included), within about 2.5 degrees. A leg
    // turns in the steps phase, before the frame's tweens land the leg before, so it aims from a point a
    // frame short of where the passenger stands once the frame is over.
    bool faces(ObjectId o, Vec3 point) {
        if (!world().valid(o)) return false;
        Vec3 want = glm::normalize(point - pos(o));
        return glm::dot(forwardOf(world().worldRotation(o)), want) > 1 - 1e-3f;
    }
    static bool near(Vec3 a, Vec3 b, float tolerance = 1e-4f) { return glm::distance(a, b) <= tolerance; }

    // The scene that the next frame makes active (the requests of the frames before take effect).
    std::string sceneAfterNextFrame() {
        frame();
        return engine.activeScene();
    }

    // One row of a timeline: the frame (counted from now) at which `happened` first holds.
    struct Moment {
        int frame;
        std::string what;
        std::function<bool()> happened;
    };
    // Runs frames until every moment has come (or `limit` frames) and checks each came at its frame:
    // not before, and not later.
    void expectTimeline(const std::vector<Moment>& moments, int limit) {
        std::vector<int> seen(moments.size(), -1);
        for (size_t i = 0; i < moments.size(); ++i)
            if (moments[i].happened()) seen[i] = 0;
        for (int f = 1; f <= limit; ++f) {
            frame();
            for (size_t i = 0; i < moments.size(); ++i)
                if (seen[i] < 0 && moments[i].happened()) seen[i] = f;
        }
        for (size_t i = 0; i < moments.size(); ++i)
            EXPECT_EQ(seen[i], moments[i].frame) << moments[i].what;
    }
};

// Level 1 with bus 3, one frame after the bus came on (1 s after the scene started).
struct BusFixture : GameplayFixture {
    ObjectId bus, door;
    void SetUp() override {
        GameplayFixture::SetUp();
        begin();
    }
    // `beforeBusOn` changes the scene before the level and the bus come on.
    void begin(const std::function<void()>& beforeBusOn = {}) {
        store.setInt("CurrentLevel", 1);
        store.setInt("CurrentBus", 3);
        load("MainGameScene");
        if (beforeBusOn) beforeBusOn();
        bus = at("Buses/Bus3");
        door = at("Buses/Bus3/Door");
        bodies.bodies = {bus};
        bodies.kinematic.clear();
        clips.plays.clear();
        logLines.clear();
        frames(61);
        ASSERT_TRUE(active(bus));
    }
    ObjectId level(const std::string& path) { return at("Levels/Level1/" + path); }
    Vec3 doorAt() { return world().valid(door) ? world().at(door).localPosition() : Vec3(NAN); }
    bool frozen() { return bodies.isKinematic(bus); }
};

} // namespace sky::test
