/*
 * Checks the departure that DropBtn() sets off, up to the loading of the complete screen, and then
 * the seven-leg walk of WalktoFlight in a scene of its own. The press queues timed steps: drop
 * objects off at 0.9 s, aircraft turned and sent off at 1.1 s, level complete at 4.1 s. The
 * boarding's steps and the level countdown can run beside them, and two tests check which one
 * prevails. Frames are stepped by hand at 60 a second, and positions, active objects and log lines
 * are compared with the timetable.
 */
#include "GameplayFixture.h"
#include "scripts/gameplay/LevelManager.h"
#include "scripts/gameplay/ParkBtnAction.h"

namespace sky::test {
namespace {

struct DepartureTest : BusFixture {
    ParkBtnAction& action() { return *world().at(bus).get<ParkBtnAction>(); }
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so this limit allows a difference
    // of about 0.16 degrees.
    bool turned() {
        return std::abs(glm::dot(world().worldRotation(at("Flight")),
                                 world().worldRotation(at("FlightRotation")))) > 1 - 1e-6f;
    }
};

// From the press of the drop button, to one frame at 60 frames a second.
TEST_F(DepartureTest, TheAircraftLeavesAndTheLevelCompletesOnTime) {
    ObjectId flight = at("Flight");
    Vec3 start = pos(flight), end = pos(at("FlightFinalPos"));
    ASSERT_FALSE(turned());
    action().DropBtn();
    EXPECT_TRUE(frozen());
    // The flight would take 6 s but the level completes 3 s into it: from frame 66 to 246 are 180
    // of 360 frames, hence halfway. The new scene is active one frame after the log line.
    expectTimeline(
        {{54, "drop button off (0.9 s)", [&] { return !active(at("UI/DropButton")); }},
         {54, "drop-off trigger off", [&] { return !active(level("DropCollider")); }},
         {66, "aircraft turned at once (1.1 s)", [&] { return turned(); }},
         {0, "aircraft camera on from the press, to see the passengers board",
          [&] { return active(at("FlightCam")); }},
         {67, "aircraft moving", [&] { return pos(flight) != start; }},
         {246, "halfway when the level completes (4.1 s)",
          [&] { return near(pos(flight), (start + end) * 0.5f, 1e-3f); }},
         {246, "Level Complete logged", [&] { return logged("Level Complete") == 1; }},
         {247, "the complete screen, directly", [&] { return engine.activeScene() == "LevelComplete"; }}},
        250);
    EXPECT_EQ(logged("Level Complete"), 1u);
}

TEST_F(DepartureTest, TheAircraftsPositionChangesLinearly) {
    ObjectId flight = at("Flight");
    Vec3 start = pos(flight), end = pos(at("FlightFinalPos"));
    action().DropBtn();
    frames(66);
    EXPECT_TRUE(active(at("FlightCam")));
    // `k` counts frames since the aircraft set off at frame 66, so 90 means a quarter of the way.
    // Several samples early in the flight tell constant speed from an eased start, which would lag
    // behind at the first ones.
    for (int k : {30, 60, 90, 120}) {
        frames(30);
        EXPECT_TRUE(near(pos(flight), start + (end - start) * (k / 360.0f), 1e-3f)) << k;
        EXPECT_TRUE(active(at("FlightCam"))) << "the aircraft camera stays on";
    }
}

// A second press before the button goes must not restart the aircraft or the steps.
TEST_F(DepartureTest, ASecondPressOfTheDropButtonChangesNothing) {
    action().DropBtn();
    frames(30);
    action().DropBtn();
    EXPECT_EQ(engine.scheduler().pending(&action(), "StartDropAnimations"), 1u);
    // The completing step is not queued by the press itself, so nothing is pending for it at frame
    // 30. The timeline below then runs from here: 30 + 216 is frame 246.
    EXPECT_EQ(engine.scheduler().pending(&action(), "LevelCompleteAnim"), 0u);
    expectTimeline({{216, "Level Complete logged 4.1 s after the first press",
                     [&] { return logged("Level Complete") == 1; }}},
                   217);
    EXPECT_EQ(logged("Level Complete"), 1u);
}

// Dropping off while the bus still boards: the boarding's freeing step must not let the departing bus go.
TEST_F(DepartureTest, TheBoardingDoesNotFreeADepartingBus) {
    action().ParkBtn();
    frames(600);
    // Frame 600 is 54 frames before the boarding frees the bus at frame 654. The 100 frames that
    // follow cross that moment but end well before the departure completes the level, so the bus
    // must still be frozen.
    action().DropBtn();
    frames(100); // past 10.9 s after the park press
    EXPECT_TRUE(frozen());
    EXPECT_FALSE(active(at("ParkCamera")));
}

TEST_F(DepartureTest, TheCountdownRunningOutFirstFailsTheLevel) {
    script<LevelManager>("LevelManager").timer = 1; // 00 : 01 at 1.5 s, out at 2.5 s: frame 150
    action().DropBtn();                             // at frame 61: complete would come at frame 307
    frames(89);
    EXPECT_EQ(store.getString("FailedReason"), "TIME UP...");
    EXPECT_EQ(sceneAfterNextFrame(), "LevelFail");
    // Failing has to win for good: the departure was under way, yet its completing step must not
    // have run.
    EXPECT_EQ(logged("Level Complete"), 0u);
}

TEST_F(DepartureTest, MissingDropObjectsAreSkipped) {
    world().setActive(at("UI/DropButton"), false);
    world().destroy(level("DropCollider"));
    frame();
    logLines.clear();
    action().DropBtn();
    expectTimeline({{66, "aircraft turned", [&] { return turned(); }},
                    {246, "Level Complete", [&] { return logged("Level Complete") == 1; }}},
                   246);
    // Unlike a missing passenger at boarding, which logs an error line, a missing drop button or
    // trigger is passed over silently.
    EXPECT_FALSE(loggedContaining("error"));
}

// The aircraft's passenger on its own: seven legs, the park camera following from the fourth.
struct FlightWalkTest : GameplayFixture {
    ObjectId point(const char* name) { return at(name); }
};

TEST_F(FlightWalkTest, SevenLegsOnTheirTimetable) {
    load("FlightWalk");
    ObjectId me = at("Traveller"), cam = at("ParkCamera");
    auto& walker = script<WalktoFlight>("Traveller");
    ASSERT_EQ(WalktoFlight::Instance(engine.slots()).object, me);
    EXPECT_EQ(walker.LookatPas, 0);
    // Kept for the timeline's check at 20 s, where leg 7 takes over while leg 6 is only halfway
    // from the fifth point to the sixth.
    Vec3 p5 = pos(point("Climbingdownpoint5")), p6 = pos(point("Climbingdownpoint6"));
    walker.StartWalkingtoFlightPoint1();
    EXPECT_TRUE(faces(me, pos(point("Climbingpoint2"))));
    auto leg = [&](size_t n, const char* faced) {
        // `n` and `faced` are captured by value because the returned check outlives this call;
        // references to the parameters would dangle by the time the timeline runs it.
        return [&, n, faced] { return clips.count(me) == n && faces(me, pos(point(faced))); };
    };
    auto at_ = [&](const char* name) { return [&, name] { return near(pos(me), pos(point(name))); }; };
    expectTimeline(
        {{180, "at Climbingpoint2 (3 s)", at_("Climbingpoint2")},
         {180, "leg 2 faces Climbingdownlookpoint2", leg(2, "Climbingdownlookpoint2")},
         {300, "at Climbingpoint1 (5 s)", at_("Climbingpoint1")},
         {300, "leg 3", leg(3, "Climbingdownpointlook3")},
         {360, "at Climbingdownpoint3 (6 s)", at_("Climbingdownpoint3")},
         {360, "leg 4", leg(4, "Climbingdownpointlook4")},
         {360, "the camera follows from 6 s", [&] { return walker.LookatPas == 1 && faces(cam, pos(me)); }},
         {540, "at Climbingdownpoint4 (9 s)", at_("Climbingdownpoint4")},
         {540, "leg 5 faces its own destination", leg(5, "Climbingdownpoint5")},
         {1020, "at Climbingdownpoint5 (17 s)", at_("Climbingdownpoint5")},
         {1020, "leg 6", leg(6, "Climbingdownpointlook6")},
         {1200, "leg 7 halfway to Climbingdownpoint6 (20 s)",
          [&] { return clips.count(me) == 7 && near(pos(me), (p5 + p6) * 0.5f, 1e-3f); }},
         {1200, "leg 7 faces its look point", leg(7, "Climbingdownpointlook7")},
         {1560, "at Climbingdownpoint7 (26 s)", at_("Climbingdownpoint7")}},
        1600);
    EXPECT_TRUE(faces(cam, pos(me))) << "still following";
    EXPECT_EQ(clips.count(me), 7u);
}

TEST_F(FlightWalkTest, AMissingPointOrCameraCostsOneLineAndThatActionOnly) {
    load("FlightWalk");
    ObjectId me = at("Traveller");
    auto& walker = script<WalktoFlight>("Traveller");
    world().setActive(at("Climbingdownpoint4"), false);
    world().setActive(at("ParkCamera"), false);
    walker.StartWalkingtoFlightPoint1();
    frames(400);
    Vec3 third = pos(at("Climbingdownpoint3"));
    EXPECT_TRUE(near(pos(me), third)) << "leg 4 has nowhere to go";
    // 400 + 139 is frame 539, one short of the 9 s at which leg 5 starts, so the passenger must
    // still stand at the third point.
    frames(139);
    EXPECT_TRUE(near(pos(me), third));
    frame(); // 9 s: leg 5 goes on
    // Five clips, not four: leg 4 plays its clip even though it has no point to walk to.
    EXPECT_EQ(clips.count(me), 5u);
    frames(1100);
    EXPECT_TRUE(near(pos(me), pos(at("Climbingdownpoint7"))));
    EXPECT_EQ(logged("error: WalktoFlight finds no point \"Climbingdownpoint4\" to walk to"), 1u);
    EXPECT_EQ(logged("error: WalktoFlight finds no camera \"ParkCamera\" to follow the passenger with"), 1u);
    // The follow flag is set even with no camera to turn, and the missing camera is logged once,
    // not in every frame.
    EXPECT_EQ(walker.LookatPas, 1);
    EXPECT_EQ(logLines.size(), 2u);
}

} // namespace
} // namespace sky::test
