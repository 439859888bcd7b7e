#include "SceneFixture.h"
#include "engine/core/Visuals.h"
#include "engine/ui/UiComponents.h"
#include "scripts/gameplay/GoalArrow.h"

namespace sky::test {
namespace {

TEST(GoalBearing, AheadRightLeftAndBehind) {
    struct Case {
        float yaw;
        Vec3 to;
        float bearing;
    } cases[] = {
        {0, {0, 0, -10}, 0},  {0, {10, 0, 0}, 90},   {0, {-10, 0, 0}, -90},  {0, {0, 5, 10}, 180},
        {90, {-10, 0, 0}, 0}, {90, {0, 0, -10}, 90}, {-90, {10, 3, 10}, 45}, {0, {0, 9, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(std::abs(bearingDegrees(Vec3(0), quatFromYawPitchRoll(Vec3(c.yaw, 0, 0)), c.to)),
                    std::abs(c.bearing), 1e-3f)
            << c.yaw << " to " << c.to.x << "," << c.to.z;
    // Left and right are told apart.
    EXPECT_GT(bearingDegrees(Vec3(0), Quat(1, 0, 0, 0), Vec3(1, 0, -1)), 0);
    EXPECT_LT(bearingDegrees(Vec3(0), Quat(1, 0, 0, 0), Vec3(-1, 0, -1)), 0);
}

struct HudTest : SceneFixture {
    ObjectId arrow() { return at("HUD/GoalPointer/Arrow"); }
    float arrowX() { return world().at(arrow()).localPosition().x; }
    std::string text(const std::string& name) { return run("text " + name); }
    Vec3 fillColour() {
        return get<MeshRenderer>(world().find("Complete-Parking_pickup")
                                     ? world().childByName(world().find("Complete-Parking_pickup"), "Fill")
                                     : ObjectId{})
            ->material.color;
    }
};

TEST_F(HudTest, TheSpeedometerReadsTheDrivingBus) {
    play(1, 3);
    EXPECT_EQ(text("SpeedValue"), "0");
    // In the air with no gravity the body keeps its speed exactly: 10 m/s is 36 km/h.
    game->physics().setGravity(Vec3(0));
    ASSERT_EQ(run("place Bus3 2.5 20 60 0"), "ok");
    frames(1);
    game->physics().setVelocity(world().find("Bus3"), Vec3(0, 0, -10));
    frames(2);
    EXPECT_EQ(text("SpeedValue"), "36");
}

TEST_F(HudTest, TheArrowPointsAtThePickUpThenTheDropOffAndKeepsToTheScreen) {
    play(1, 1);
    ASSERT_TRUE(world().activeInHierarchy(arrow()));
    // The stop lies straight ahead of the start, 40 m up the avenue.
    EXPECT_NEAR(arrowX(), 0, 5);
    EXPECT_EQ(text("Distance"), "38 m");
    // Turned round, the stop is behind: once the camera has come round behind the bus, the arrow sits at
    // an end of its slide, not off the screen.
    ASSERT_EQ(run("place Bus1 2.5 0 80 170"), "ok");
    frames(2);
    EXPECT_LT(std::abs(arrowX()), 100) << "the camera still looks up the avenue";
    frames(240);
    auto* pointer = get<GoalArrow>(at("HUD/GoalPointer"));
    EXPECT_NEAR(std::abs(arrowX()), pointer->HalfWidth, 1e-3f);
    // Boarding: no goal while the passengers walk in; then the drop-off on the apron, ahead and left.
    frames(30);
    ASSERT_EQ(run("press HelpOKBtn"), "ok");
    ASSERT_EQ(run("place Bus1 2.5 0 40 0"), "ok");
    frames(10);
    ASSERT_EQ(run("press ParkButton"), "ok");
    frames(90);
    EXPECT_FALSE(world().activeInHierarchy(arrow()));
    frames(600);
    ASSERT_TRUE(world().activeInHierarchy(arrow()));
    EXPECT_GT(arrowX(), 0) << "the drop-off lies ahead and a little to the right";
    EXPECT_LT(arrowX(), pointer->HalfWidth);
    EXPECT_EQ(text("Distance"), "313 m");
    ASSERT_EQ(run("place Bus1 16.2 0 -271.5 90"), "ok");
    frames(10);
    ASSERT_EQ(run("press DropButton"), "ok");
    frames(2);
    EXPECT_FALSE(world().activeInHierarchy(arrow())) << "nothing to point at while the aircraft leaves";
}

TEST_F(HudTest, ThePickUpMarkerTurnsGreenWhileTheBusStandsInTheBay) {
    play(1, 1);
    Vec3 away = fillColour();
    ASSERT_EQ(run("place Bus1 2.5 0 40 0"), "ok");
    frames(10);
    Vec3 inside = fillColour();
    EXPECT_GT(inside.g, inside.r) << "green inside";
    EXPECT_EQ(away, Vec3(1)) << "white outside";
    ASSERT_EQ(run("place Bus1 2.5 0 70 0"), "ok");
    frames(10);
    EXPECT_EQ(fillColour(), away) << "back to white once the bus drives out";
}

// The pause page opens the help page again; the countdown stays stopped while it is read, and its OK goes
// back to the pause page, from which the level resumes.
TEST_F(HudTest, ThePausePageOpensTheHelpWithTheCountdownStopped) {
    play(2, 1); // a level with no help page of its own
    frames(60);
    ASSERT_EQ(run("press PauseBtn"), "ok");
    ASSERT_EQ(run("press PauseHelpBtn"), "ok");
    frames(1);
    EXPECT_EQ(run("active HelpPage"), "yes");
    EXPECT_EQ(run("active PausePage"), "no");
    std::string shown = text("TimeText");
    // It speaks of the controls last used: touch on a phone, the keys on a desktop, a pad's buttons.
    for (auto [kind, word] :
         {std::pair{InputKind::Touch, "GAS"}, {InputKind::Pad, "trigger"}, {InputKind::Keys, "WASD"}}) {
        game->settings().lastInput = kind;
        frames(1);
        EXPECT_NE(text("HelpControlsText").find(word), std::string::npos) << text("HelpControlsText");
    }
    frames(300);
    EXPECT_EQ(text("TimeText"), shown) << "the countdown stands while the help is read";
    ASSERT_EQ(run("press HelpOKBtn"), "ok");
    frames(1);
    EXPECT_EQ(run("active HelpPage"), "no");
    EXPECT_EQ(run("active PausePage"), "yes") << "back to the pause page";
    frames(120);
    EXPECT_EQ(text("TimeText"), shown) << "still paused";
    ASSERT_EQ(run("press ResumeBtn"), "ok");
    frames(150);
    EXPECT_NE(text("TimeText"), shown) << "the countdown runs again";
    EXPECT_EQ(run("active PausePage"), "no");
}

} // namespace
} // namespace sky::test
