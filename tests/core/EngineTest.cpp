#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/StepPose.h"

namespace sky::test {
namespace {

struct EngineFixture : ::testing::Test {
    Engine engine;
    World& w = engine.world();
    std::vector<std::string> journal;
    void SetUp() override { Probe::journal = &journal; }
    void TearDown() override { Probe::journal = nullptr; }
    Probe& spawn(const char* name, bool active = true) {
        ObjectId id = w.create(name);
        w.setActive(id, active);
        auto& p = engine.add<Probe>(id);
        p.label = name;
        w.commit(id);
        return p;
    }
};

TEST_F(EngineFixture, FrameRunsCallsInOrder) {
    Probe& a = spawn("a");
    a.invoke("Ping", 0);
    MoveTweenDesc t;
    t.target = a.self();
    t.values = Vec3(1, 2, 3);
    t.duration = 0;
    a.moveTween(t);
    engine.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:awake", "a:start", "a:update", "a:Ping", "a:late"}));
    EXPECT_EQ(w.at(a.self()).localPosition(), Vec3(1, 2, 3));
    journal.clear();
    engine.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:update", "a:late"}));
}

TEST_F(EngineFixture, DisabledScriptsAndInactiveObjectsGetNoFrameCalls) {
    Probe& off = spawn("off", false);
    Probe& disabled = spawn("dis");
    disabled.setEnabled(false);
    engine.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"dis:awake"}));
    journal.clear();
    w.setActive(off.self(), true);
    disabled.setEnabled(true);
    engine.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"off:awake", "dis:start", "off:start", "dis:update",
                                                 "off:update", "dis:late", "off:late"}));
}

TEST_F(EngineFixture, UnknownOperationIsAnErrorWhenScheduled) {
    Probe& a = spawn("a");
    engine.log().setEcho(false);
    engine.log().drain();
    EXPECT_FALSE(a.invoke("Nope", 1));
    auto lines = engine.log().drain();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "error: Probe on /a has no operation \"Nope\" to schedule");
    EXPECT_EQ(engine.scheduler().size(), 0u);
}

TEST_F(EngineFixture, StepsRunOnGameTimeAndStopWithTimeScaleZero) {
    Probe& a = spawn("a");
    engine.frame(kFrame); // start
    a.invoke("Ping", 1.0);
    int frames = 0;
    journal.clear();
    while (std::find(journal.begin(), journal.end(), "a:Ping") == journal.end() && frames < 200) {
        if (frames == 30) engine.clock().timeScale = 0;
        if (frames == 90) engine.clock().timeScale = 1;
        engine.frame(kFrame);
        ++frames;
    }
    // 30 frames at full speed, 60 frozen, then the remaining 30.
    EXPECT_EQ(frames, 120);
}

TEST_F(EngineFixture, DestroyingAnObjectEndsItsStepsAndTweens) {
    Probe& a = spawn("a");
    ObjectId id = a.self();
    a.invoke("Ping", 0.1);
    MoveTweenDesc t;
    t.target = id;
    t.values = Vec3(5);
    a.moveTween(t);
    engine.frame(kFrame);
    w.destroy(id);
    for (int i = 0; i < 20; ++i)
        engine.frame(kFrame);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:Ping"), 0);
    EXPECT_EQ(engine.tweens().size(), 0u);
}

TEST_F(EngineFixture, DestroyInsideOwnCallIsSafe) {
    Probe& a = spawn("a");
    ObjectId id = a.self();
    a.onPing = [this](Probe& p) {
        w.destroy(p.self());
        p.invoke("Pong", 0); // still callable in the same call; never runs
    };
    a.invoke("Ping", 0);
    for (int i = 0; i < 3; ++i)
        engine.frame(kFrame);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:Pong"), 0);
    EXPECT_FALSE(w.valid(id)) << "(the script itself is gone with its object)";
}

// A scene source that builds scenes from code, for the scene flow without files.
struct CodeScenes : SceneLoader {
    std::map<std::string, std::function<void(Engine&)>> scenes;
    bool exists(std::string_view n) const override { return scenes.count(std::string(n)) > 0; }
    std::string load(Engine& e, std::string_view n) override {
        scenes.at(std::string(n))(e);
        return "";
    }
};

TEST_F(EngineFixture, SceneLoadHappensAtTheNextFrameAndKeepsPersistentObjects) {
    CodeScenes scenes;
    auto makeScene = [](const char* objName) {
        return [objName](Engine& e) {
            ObjectId id = e.world().create(objName);
            e.add<Probe>(id).label = objName;
            e.world().commit(id);
        };
    };
    scenes.scenes["One"] = makeScene("one");
    scenes.scenes["Two"] = makeScene("two");
    engine.setSceneLoader(&scenes);
    ASSERT_TRUE(engine.loadSceneNow("One"));
    Probe& keeper = spawn("keeper");
    w.markPersistent(keeper.self());
    keeper.invoke("Ping", 0.5);
    engine.frame(kFrame);
    EXPECT_EQ(engine.activeScene(), "One");

    Probe* one = w.get(w.find("one"))->get<Probe>();
    one->invoke("Ping", 0.1); // ends with its scene
    engine.requestScene("Two");
    EXPECT_EQ(engine.activeScene(), "One") << "a request takes effect at the next frame";
    journal.clear();
    engine.frame(kFrame);
    EXPECT_EQ(engine.activeScene(), "Two");
    EXPECT_FALSE(w.find("one"));
    EXPECT_TRUE(w.find("two"));
    EXPECT_TRUE(w.valid(keeper.self()));
    // The old scene's objects got their destroy calls; the new one's start in the same frame.
    EXPECT_EQ(journal[0], "one:destroy");
    EXPECT_EQ(journal[1], "two:awake");
    EXPECT_EQ(journal[2], "two:start");
    for (int i = 0; i < 40; ++i)
        engine.frame(kFrame);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "one:Ping"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "keeper:Ping"), 1)
        << "a persistent object keeps its steps";

    engine.requestScene("Missing");
    engine.frame(kFrame);
    EXPECT_EQ(engine.fatalError(), "error: no scene named \"Missing\"");
}

// What a window does: the frame after a request ends the scene and reads ahead, drawing nothing; the
// one after builds. The built scene and the calls are as in a one-frame load, and no game time passes
// in between.
TEST_F(EngineFixture, APreparedLoadEndsTheSceneFirstAndBuildsInTheNextFrame) {
    struct ReadAhead : CodeScenes {
        std::vector<std::string> prepared;
        void prepare(std::string_view n) override { prepared.emplace_back(n); }
    } scenes;
    for (const char* name : {"one", "two", "three"})
        scenes.scenes[name] = [name](Engine& e) {
            ObjectId id = e.world().create(name);
            e.add<Probe>(id).label = name;
            e.world().commit(id);
        };
    engine.setSceneLoader(&scenes);
    EXPECT_FALSE(engine.prepareSceneLoad()) << "nothing is requested";
    ASSERT_TRUE(engine.loadSceneNow("one"));
    engine.frame(kFrame);
    engine.requestScene("two");
    journal.clear();
    double before = engine.clock().time;
    ASSERT_TRUE(engine.prepareSceneLoad());
    EXPECT_FALSE(engine.prepareSceneLoad()) << "once per load";
    EXPECT_EQ(scenes.prepared, std::vector<std::string>{"two"});
    EXPECT_FALSE(w.find("one")) << "the old scene is gone";
    EXPECT_EQ(journal, std::vector<std::string>{"one:destroy"});
    EXPECT_EQ(engine.requestedScene(), "two") << "still to be built";
    engine.frame(kFrame);
    EXPECT_EQ(engine.activeScene(), "two");
    EXPECT_TRUE(w.find("two"));
    EXPECT_EQ(journal,
              (std::vector<std::string>{"one:destroy", "two:awake", "two:start", "two:update", "two:late"}));
    EXPECT_DOUBLE_EQ(engine.clock().time, before + kFrame);

    // A request changed after the read-ahead builds the new one; the next load ends its scene again.
    engine.requestScene("one");
    ASSERT_TRUE(engine.prepareSceneLoad());
    engine.requestScene("three");
    engine.frame(kFrame);
    EXPECT_EQ(engine.activeScene(), "three");
    EXPECT_FALSE(w.find("two"));
    EXPECT_FALSE(w.find("one"));
    engine.requestScene("one");
    engine.frame(kFrame);
    EXPECT_FALSE(w.find("three"));
    EXPECT_TRUE(w.find("one"));
}

struct Counter : FixedStepper {
    int steps = 0;
    void fixedStep(double) override { ++steps; }
};

TEST_F(EngineFixture, FixedStepsFollowGameTimeAndCapCatchUp) {
    Counter c;
    engine.addFixedStepper(&c);
    for (int i = 0; i < 60; ++i)
        engine.frame(kFrame);
    EXPECT_EQ(c.steps, 60);
    engine.frame(1.0 / 30);
    EXPECT_EQ(c.steps, 62);
    engine.clock().timeScale = 0;
    engine.frame(kFrame);
    EXPECT_EQ(c.steps, 62);
    engine.clock().timeScale = 1;
    engine.frame(2.0); // a long stall does not snowball
    EXPECT_EQ(c.steps, 62 + Engine::kMaxFixedStepsPerFrame);
    engine.frame(kFrame);
    EXPECT_EQ(c.steps, 63 + Engine::kMaxFixedStepsPerFrame);
}

} // namespace
} // namespace sky::test

namespace sky::test {
namespace {

// Moves one object a metre along x at every fixed step, as physics would.
struct Pusher : FixedStepper {
    World* world;
    ObjectId id;
    void fixedStep(double) override {
        world->setLocalPosition(id, world->at(id).localPosition() + Vec3(1, 0, 0));
    }
};

TEST_F(EngineFixture, DrawingBlendsStepMovedObjectsBetweenTheirLastTwoSteps) {
    ObjectId bus = w.create("Bus");
    ObjectId seat = w.create("Seat", bus);
    w.setLocalPosition(seat, Vec3(0, 1, 0));
    engine.add<StepPose>(bus);
    w.commit(bus);
    Pusher p;
    p.world = &w;
    p.id = bus;
    engine.addFixedStepper(&p);
    // Frames at 120 Hz: one fixed step every other frame. The drawn x must advance half a metre per frame.
    std::vector<float> drawn;
    for (int i = 0; i < 8; ++i) {
        engine.frame(1.0 / 120);
        drawn.push_back(w.drawTransform(seat).position.x);
    }
    // (the first step has no earlier one to blend from)
    for (size_t i = 4; i < drawn.size(); ++i)
        EXPECT_NEAR(drawn[i] - drawn[i - 1], 0.5f, 1e-4) << i << ": " << drawn[i - 1] << " then " << drawn[i];
    EXPECT_EQ(w.drawTransform(seat).position.y, 1.0f) << "children follow the blended parent";
    EXPECT_EQ(w.worldPosition(bus).x, 4.0f) << "the simulation itself is not blended";
    // A teleport is not blended: it is drawn where it lands, and the next step starts a fresh history.
    w.teleport(bus, Vec3(100, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_EQ(w.drawTransform(bus).position.x, 100.0f);
    engine.frame(1.0 / 60);
    EXPECT_NEAR(w.drawTransform(bus).position.x, 101, 0.5f);
}

} // namespace
} // namespace sky::test
