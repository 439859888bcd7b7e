#include <gtest/gtest.h>

#include "../ObjectPath.h"
#include "engine/core/Engine.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/PhysicsParsers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/MemoryStore.h"
#include "engine/ui/UiComponents.h"
#include "scripts/gameplay/GameplayScripts.h"
#include "scripts/platform/Services.h"

namespace sky::test {
namespace {

// The damage and stop rules on real bodies: contacts come from the physics step, not from a test.
struct ContactRules : ::testing::Test {
    Engine engine;
    PhysicsWorld physics{engine};
    MemoryStore store;
    RecordingSound sound;
    ComponentParsers parsers;
    std::unique_ptr<SceneFiles> files;
    World& w = engine.world();

    void SetUp() override {
        engine.log().setEcho(false);
        registerGameplayScripts(engine.scripts());
        addBuiltinParsers(parsers);
        addPhysicsParsers(parsers);
        files = std::make_unique<SceneFiles>(SKYPORT_SOURCE_DIR "/tests/gameplay/scenes", parsers);
        engine.setSceneLoader(files.get());
        engine.provide<ProgressStore>(&store);
        engine.provide<SoundPlayer>(&sound);
        ASSERT_TRUE(engine.loadSceneNow("ContactRules")) << engine.fatalError();
        frames(30); // the bus settles on the ground
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(1.0 / 60);
    }
    float life() { return componentOf<UiSlider>(w, w.find("Life"), "Life").value; }
    // Puts `what` onto the bus for a few steps, then well away again for `awayFrames`.
    void bump(const char* what, Vec3 away, int awayFrames = 4) {
        ObjectId id = w.find(what);
        w.teleport(id, w.worldPosition(w.find("Bus")) + Vec3(0, 0, -4), Quat(1, 0, 0, 0));
        frames(4);
        if (w.valid(id)) w.teleport(id, away, Quat(1, 0, 0, 0));
        frames(awayFrames);
    }
};

TEST_F(ContactRules, TheTenthTrafficCollisionFailsWithTheCrashReason) {
    for (int hit = 1; hit <= 9; ++hit) {
        bump("Car", Vec3(60, 0, 0), 70); // more than a second apart: each is a crash of its own
        ASSERT_EQ(life(), 100 - 10 * hit) << "one collision, ten off";
    }
    EXPECT_EQ(engine.activeScene(), "ContactRules");
    EXPECT_EQ(store.getString("FailedReason"), "");
    w.teleport(w.find("Car"), w.worldPosition(w.find("Bus")) + Vec3(0, 0, -4), Quat(1, 0, 0, 0));
    frames(1); // the step that reports the tenth collision
    EXPECT_EQ(life(), 0);
    EXPECT_EQ(store.getString("FailedReason"), "You crashed vehicles too many times...");
    frames(1);
    EXPECT_EQ(engine.activeScene(), "LevelFail");
}

// A car that keeps bumping into the bus, each time back within a fraction of a second, is one crash.
TEST_F(ContactRules, ACarThatKeepsTouchingTheBusIsOneCrash) {
    for (int i = 0; i < 20; ++i)
        bump("Car", Vec3(60, 0, 0));
    EXPECT_EQ(life(), 90);
    frames(70);
    bump("Car", Vec3(60, 0, 0));
    EXPECT_EQ(life(), 80) << "a second apart, the next touch is a new crash";
}

// A pedestrian put onto a standing bus is not run over (the moving bus is MainGameSceneTest's, where a
// real bus drives).
TEST_F(ContactRules, APedestrianAtAStandingBusAndASolidHumanDoNothing) {
    bump("Statue", Vec3(-60, 0, 0));
    EXPECT_EQ(life(), 100);
    EXPECT_EQ(engine.activeScene(), "ContactRules") << "a solid contact with a pedestrian costs nothing";
    ObjectId walker = w.find("Walker");
    w.teleport(walker, w.worldPosition(w.find("Bus")) + Vec3(0, 0, -4), Quat(1, 0, 0, 0));
    frames(10);
    EXPECT_EQ(store.getString("FailedReason"), "");
    EXPECT_EQ(engine.activeScene(), "ContactRules");
}

TEST_F(ContactRules, ATrafficCarThroughTheStopDoesNothingAndTheBusShowsTheButton) {
    ObjectId button = w.find("ParkButton");
    EXPECT_FALSE(button) << "hidden on the stop's first frame";
    ObjectId car = w.find("Car");
    for (float z = -75; z <= -45; z += 1) {
        w.teleport(car, Vec3(0, 0, z), Quat(1, 0, 0, 0));
        frames(1);
        ASSERT_FALSE(w.find("ParkButton")) << "the car is no bus, at z " << z;
    }
    w.teleport(car, Vec3(60, 0, 0), Quat(1, 0, 0, 0));
    w.teleport(w.find("Bus"), Vec3(0, 0, -60), Quat(1, 0, 0, 0));
    frames(5);
    EXPECT_TRUE(w.find("ParkButton")) << "the bus inside the stop shows it";
    EXPECT_EQ(life(), 100);
}

} // namespace
} // namespace sky::test
