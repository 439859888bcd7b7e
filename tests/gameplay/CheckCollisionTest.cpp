#include "scripts/gameplay/CheckCollision.h"
#include "GameplayFixture.h"
#include "engine/ui/UiComponents.h"

namespace sky::test {
namespace {

using Kind = ContactEvent::Kind;

// Bus 3 of the fixture scene carries CheckCollision; level 1 holds a traffic car, a pedestrian and a wall.
struct CheckCollisionTest : GameplayFixture {
    ObjectId bus;
    void SetUp() override {
        GameplayFixture::SetUp();
        begin();
    }
    // A fresh attempt: the scene loaded again and the bus past its first frame.
    void begin() {
        store.setInt("CurrentLevel", 1);
        store.setInt("CurrentBus", 3);
        load("MainGameScene");
        frames(61); // the bus is on and has had its first frame
        bus = at("Buses/Bus3");
        ASSERT_TRUE(active(bus));
    }
    CheckCollision& rules() { return script<CheckCollision>("Buses/Bus3"); }
    float slider() { return componentOf<UiSlider>(world(), at("UI/LifeBar"), "UI/LifeBar").value; }
    void contact(Kind kind, const char* other) {
        engine.reportContact({kind, bus, at(std::string("Levels/Level1/") + other)});
    }
    // The bus driving at `speed` m/s toward the pedestrian (away from it when negative).
    void driveAtPedestrian(float speed) {
        Vec3 way = world().worldPosition(at("Levels/Level1/Pedestrian")) - world().worldPosition(bus);
        bodies.velocities[bus] = glm::normalize(Vec3(way.x, 0, way.z)) * speed;
    }
    // The car drives off and stays away long enough for its next touch to be a new crash.
    void part(const char* car) {
        ObjectId id = at(std::string("Levels/Level1/") + car);
        world().setLocalPosition(id, world().at(id).localPosition() + Vec3(3, 0, 0));
        frames(int(CheckCollision::kParted * 60) + 1);
    }
};

TEST_F(CheckCollisionTest, TheTenthTrafficCrashFailsTheAttempt) {
    EXPECT_EQ(slider(), 100) << "the first frame fills the bar";
    EXPECT_EQ(rules().lifeVal, 100);
    for (int i = 1; i <= 9; ++i) {
        contact(Kind::CollisionEnter, "Car");
        frame();
        part("Car");
        EXPECT_EQ(rules().lifeVal, 100 - 10 * i);
        EXPECT_EQ(slider(), float(100 - 10 * i));
    }
    EXPECT_FALSE(store.hasKey("FailedReason"));
    EXPECT_EQ(sceneAfterNextFrame(), "MainGameScene") << "life 10 goes on";
    contact(Kind::CollisionEnter, "Car");
    frame();
    EXPECT_EQ(rules().lifeVal, 0);
    EXPECT_EQ(slider(), 0);
    EXPECT_EQ(store.getString("FailedReason"), "You crashed vehicles too many times...");
    EXPECT_EQ(sceneAfterNextFrame(), "LevelFail");
}

TEST_F(CheckCollisionTest, WhatCountsAndWhatDoesNot) {
    constexpr const char* kRunOver = "You killed humans!! Drive Carefully...";
    struct Case {
        Kind kind;
        const char* other;
        float speed; // m/s toward the pedestrian
        int life;
        const char* reason; // "" when the attempt goes on
    };
    for (Case c :
         {Case{Kind::CollisionEnter, "Car", 0, 90, ""}, Case{Kind::CollisionEnter, "Wall", 0, 100, ""},
          Case{Kind::CollisionEnter, "Pedestrian", 2, 100, ""}, Case{Kind::TriggerEnter, "Car", 0, 100, ""},
          Case{Kind::TriggerEnter, "Wall", 0, 100, ""},
          Case{Kind::TriggerEnter, "Pedestrian", 2, 100, kRunOver},
          Case{Kind::TriggerStay, "Pedestrian", 2, 100, kRunOver},
          Case{Kind::TriggerEnter, "Pedestrian", 0, 100, ""},
          Case{Kind::TriggerEnter, "Pedestrian", 0.1f, 100, ""},
          Case{Kind::TriggerEnter, "Pedestrian", -2, 100, ""}}) {
        SCOPED_TRACE(std::string(c.other) + " at " + std::to_string(c.speed) + " m/s");
        begin();
        driveAtPedestrian(c.speed);
        contact(c.kind, c.other);
        frame();
        EXPECT_EQ(rules().lifeVal, c.life);
        EXPECT_EQ(store.getString("FailedReason"), c.reason);
        EXPECT_EQ(sceneAfterNextFrame(), *c.reason ? "LevelFail" : "MainGameScene");
        store.setString("FailedReason", "");
    }
}

TEST_F(CheckCollisionTest, TwoCrashesInOneStepBothCost) {
    contact(Kind::CollisionEnter, "Car");
    contact(Kind::CollisionEnter, "Car2");
    frame();
    EXPECT_EQ(rules().lifeVal, 80);
}

// One meeting with a car is one crash: touches that begin again while the two stay together, or
// within a second of parting, cost nothing more.
TEST_F(CheckCollisionTest, OneMeetingIsOneCrash) {
    enum Do { Touch, MoveAway, MoveBack };
    struct Step {
        int framesBefore;
        Do what;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int life;
    };
    const Case cases[] = {
        {"touching again and again while pressed together",
         {{0, Touch}, {5, Touch}, {40, Touch}, {90, Touch}, {200, Touch}},
         90},
        {"pressed together for three seconds, parted and back within a second",
         {{0, Touch}, {180, MoveAway}, {50, MoveBack}, {0, Touch}},
         90},
        {"back just after a second apart", {{0, Touch}, {10, MoveAway}, {62, MoveBack}, {0, Touch}}, 80},
        {"away for a while, then a new crash", {{0, Touch}, {10, MoveAway}, {300, MoveBack}, {0, Touch}}, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        ObjectId car = at("Levels/Level1/Car");
        Vec3 home = world().at(car).localPosition();
        for (const Step& s : c.steps) {
            frames(s.framesBefore);
            if (s.what == Touch) contact(Kind::CollisionEnter, "Car");
            if (s.what != Touch)
                world().setLocalPosition(car, home + Vec3(s.what == MoveAway ? 2.0f : 0.0f, 0, 0));
            frame();
        }
        EXPECT_EQ(rules().lifeVal, c.life);
    }
}

// Whatever arrives before the fail screen loads is handled in full: the reason stored last is shown.
TEST_F(CheckCollisionTest, APedestrianAfterTheTenthCrashIsTheReasonShown) {
    rules().lifeVal = 10;
    driveAtPedestrian(2);
    contact(Kind::CollisionEnter, "Car");
    contact(Kind::TriggerEnter, "Pedestrian");
    frame();
    EXPECT_EQ(store.getString("FailedReason"), "You killed humans!! Drive Carefully...");
    EXPECT_EQ(sceneAfterNextFrame(), "LevelFail");
}

TEST_F(CheckCollisionTest, NoLifeIsLostWhilePaused) {
    engine.clock().timeScale = 0;
    contact(Kind::CollisionEnter, "Car");
    frames(10);
    EXPECT_EQ(rules().lifeVal, 100) << "no physics step runs";
    engine.clock().timeScale = 1;
    frame();
    EXPECT_EQ(rules().lifeVal, 90);
}

} // namespace
} // namespace sky::test
