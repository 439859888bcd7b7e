#include <unordered_set>

#include "GameplayFixture.h"

namespace sky::test {
namespace {

// The way in the fixture: from the bus's door along the apron (6 m), up the steps (3.84 m) and in at the
// door (1 m): 10.84 m, walked at 1.5 m/s with 1.2 m between the two passengers.
struct AircraftBoardingTest : GameplayFixture {
    ObjectId bus, first, second;
    void SetUp() override {
        GameplayFixture::SetUp();
        load("AircraftBoarding");
        frame();
        bus = at("Bus");
        first = at("Boarding/Boarder1");
        second = at("Boarding/Boarder2");
    }
    // Shown at some frame so far (checked by each moment of a timeline, every frame).
    std::unordered_set<ObjectId> everShown;
    bool seen(ObjectId p) {
        if (active(p)) everShown.insert(p);
        return everShown.count(p) > 0;
    }
    BoardAircraft& boarding() { return script<BoardAircraft>("Boarding"); }
    bool onTheSteps(ObjectId p) {
        Vec3 at = pos(p);
        return active(p) && at.y > 0 && at.y < 2.4f && at.z < -6 && at.z > -9;
    }
    // Runs `n` frames and checks every step a shown passenger takes is one of 1.5 m/s (a little less
    // where the way turns).
    void walkFrames(int n) {
        for (int f = 0; f < n; ++f) {
            Vec3 was[2] = {pos(first), pos(second)};
            bool shown[2] = {active(first), active(second)};
            frame();
            ObjectId who[2] = {first, second};
            for (int k = 0; k < 2; ++k)
                if (shown[k] && active(who[k])) {
                    float pace = glm::distance(was[k], pos(who[k])) * 60;
                    EXPECT_GT(pace, 1.2f) << "passenger " << k + 1;
                    EXPECT_LT(pace, 1.5f + 1e-3f) << "passenger " << k + 1;
                }
        }
    }
};

TEST_F(AircraftBoardingTest, NobodyShowsBeforeTheDrop) {
    frames(120);
    EXPECT_FALSE(active(first));
    EXPECT_FALSE(active(second));
}

// Time to spare: the first steps out of the bus's door at the press, the second follows it out, and each
// goes out of sight at the aircraft's door when its walk is done.
TEST_F(AircraftBoardingTest, AWalkThatFitsStartsAtTheBusDoor) {
    boarding().Begin(bus, 20);
    EXPECT_TRUE(near(pos(first), pos(at("Bus/Climbingpoint1")))) << "the first is at the bus's door";
    EXPECT_FALSE(active(second)) << "the second is still inside";
    EXPECT_EQ(world().at(first).tag, "Untagged") << "no pedestrian for the bus to hit";
    Vec3 inside = pos(at("Aircraft/Steps/Inside"));
    expectTimeline(
        {{48, "the second out of the bus's door 0.8 s later",
          [&] { return active(second) && near(pos(second), pos(at("Bus/Climbingpoint1")), 0.03f); }},
         {434, "the first in at the aircraft's door (10.84 m at 1.5 m/s)", [&] { return !active(first); }},
         {482, "the second in 0.8 s later", [&] { return seen(second) && !active(second); }}},
        600);
    // Where they went out of sight: the last frame each showed was a step from the door.
    EXPECT_EQ(clips.count(first), 1u);
    EXPECT_EQ(clips.count(second), 1u);
    EXPECT_TRUE(near(pos(first), inside, 0.03f));
    EXPECT_TRUE(near(pos(second), inside, 0.03f));
    EXPECT_FALSE(world().at(at("Steps")).parent()) << "the steps stay on the apron as the aircraft leaves";
}

TEST_F(AircraftBoardingTest, BothKeepAWalkingPaceAllTheWay) {
    boarding().Begin(bus, 20);
    walkFrames(600);
}

// No time for the whole walk (the aircraft turns under a cut to its camera): both walk from the door as
// before, and whoever is still on the way when the time runs out goes aboard with the steps left behind.
TEST_F(AircraftBoardingTest, WhenTheTimeRunsOutEveryoneOnTheWayGoesAboard) {
    boarding().Begin(bus, 2);
    ObjectId steps = at("Aircraft/Steps");
    expectTimeline({{48, "the second follows the first out", [&] { return active(first) && active(second); }},
                    {120, "the steps let go of the aircraft as the time runs out (2 s)",
                     [&] { return !world().at(steps).parent(); }},
                    {120, "the first goes aboard then, 3 m along the apron", [&] { return !active(first); }},
                    {120, "and the second with it", [&] { return seen(second) && !active(second); }}},
                   200);
}

TEST_F(AircraftBoardingTest, ASecondBeginChangesNothing) {
    boarding().Begin(bus, 2);
    frames(30);
    Vec3 was = pos(second);
    boarding().Begin(bus, 20);
    EXPECT_TRUE(near(pos(second), was));
    frames(90);
    EXPECT_FALSE(active(second)) << "still in at 2 s after the first";
}

TEST_F(AircraftBoardingTest, ABusWithoutItsDoorPointsCostsALineAndTheWalkGoesOn) {
    world().destroy(at("Bus/Climbingpoint1"));
    frame();
    boarding().Begin(bus, 20);
    EXPECT_EQ(logged("error: BoardAircraft finds no point \"Climbingpoint1\" on the bus to leave it by"), 1u);
    EXPECT_TRUE(near(pos(first), pos(at("Aircraft/Steps/StepsFoot")))) << "the walk starts at the steps";
    frames(600);
    EXPECT_FALSE(active(first));
    EXPECT_FALSE(active(second));
    EXPECT_EQ(logLines.size(), 1u);
}

} // namespace
} // namespace sky::test
