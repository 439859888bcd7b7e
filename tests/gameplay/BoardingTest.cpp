/*
 * Drives one bus's ParkBtnAction through a stop and checks, frame by frame, what the scene does:
 * the park button, the door, two boarding passengers, the cameras and the freezing of the bus. A
 * test reports a contact or calls ParkBtn(), then steps frames by hand, so at 60 frames a second a
 * time becomes a frame number: 0.9 s is frame 54. A contact takes effect in the next frame, so one
 * is run before anything is checked. The fixture's scene, clock, clips and log carry over from
 * step to step within a test, and a later timeline counts on from where the frames before it
 * stopped.
 */
#include "GameplayFixture.h"
#include "scripts/gameplay/ParkBtnAction.h"

namespace sky::test {
namespace {

using Kind = ContactEvent::Kind;

struct BoardingTest : BusFixture {
    // Fetched anew on each call, so it follows `bus` when begin() has set up another one. The bus
    // must be valid and carry a ParkBtnAction, as the result is dereferenced.
    ParkBtnAction& action() { return *world().at(bus).get<ParkBtnAction>(); }
    ObjectId parkButton() { return at("UI/ParkButton"); }
    // Costs one frame, since the contact has to be handled before the button shows; the timelines
    // count from the press that comes after it. A failed ASSERT in here leaves only this helper,
    // and the calling test would run on without the button.
    void standInStop() {
        engine.reportContact({Kind::TriggerStay, level("ParkCollider"), bus});
        frame();
        ASSERT_TRUE(active(parkButton()));
    }
};

TEST_F(BoardingTest, FirstFrameSetsTheApproach) {
    EXPECT_FALSE(active(at("ParkCamera")));
    EXPECT_FALSE(active(at("FlightCam")));
    EXPECT_FALSE(active(level("Complete-Parking_drop")));
    EXPECT_TRUE(active(level("Complete-Parking_pickup")));
    // The drop-off marker is hidden by now but still referenced, so the bus must look it up before
    // switching it off: a marker already inactive at that moment leaves CompleteParking empty, as
    // MissingStopObjectsAndPassengersAreSkipped shows.
    EXPECT_EQ(action().CompleteParking, level("Complete-Parking_drop"));
    EXPECT_EQ(action().PickupParking, level("Complete-Parking_pickup"));
    EXPECT_FALSE(active(parkButton())) << "the stop's first frame hides its button";
    EXPECT_FALSE(frozen());
}

TEST_F(BoardingTest, TheStopShowsItsButtonOnlyForThePlayersBus) {
    ObjectId stop = level("ParkCollider"), car = level("Car");
    // Stay and exit share one frame, so a car that first showed and then hid the button would
    // still leave it hidden. The empty log is what proves that the car's exit was ignored as well.
    engine.reportContact({Kind::TriggerStay, stop, car});
    engine.reportContact({Kind::TriggerExit, stop, car});
    frame();
    EXPECT_FALSE(active(parkButton())) << "a traffic car passing through";
    EXPECT_EQ(logged("Disable Park Button"), 0u);

    engine.reportContact({Kind::TriggerStay, stop, bus});
    frame();
    EXPECT_TRUE(active(parkButton()));
    engine.reportContact({Kind::TriggerExit, stop, car});
    frame();
    EXPECT_TRUE(active(parkButton()));
    EXPECT_EQ(logged("Disable Park Button"), 0u);

    // Two of the bus's colliders leave: one line for each.
    world().setTag(door, "Player");
    // With the door tagged as the player too, both exits count. The second one logs again although
    // the button is already going, so the exit rule works per contact and not per bus.
    engine.reportContact({Kind::TriggerExit, stop, bus});
    engine.reportContact({Kind::TriggerExit, stop, door});
    frame();
    EXPECT_FALSE(active(parkButton()));
    EXPECT_EQ(logged("Disable Park Button"), 2u);
}

// Bus 3 from the press of the park button, to one frame at 60 frames a second.
TEST_F(BoardingTest, BoardingRunsOnItsTimetable) {
    standInStop();
    ObjectId p1 = level("Passenger1"), p2 = level("Passenger2");
    ObjectId cp1 = level("Climbingpoint1"), cp2 = level("Climbingpoint2"), cp3 = level("Climbingpoint3");
    ObjectId traveller = at("Buses/Bus3/Traveller");
    // Must be read before the press, because the first door checks only ask whether x or z differs
    // from here.
    Vec3 door0 = doorAt();
    action().ParkBtn();
    EXPECT_TRUE(active(at("ParkCamera")));
    EXPECT_TRUE(frozen());
    EXPECT_EQ(clips.count(traveller), 1u) << "the riding passenger gets off at the press";
    EXPECT_FALSE(world().at(traveller).parent()) << "it leaves the bus";

    // A move that starts at a given moment first shows in the frame after it: 0.1 s is frame 6, so
    // x differs at frame 7, and 0.3 s is frame 18, so x has arrived there and z differs at frame
    // 19.
    expectTimeline({{7, "door starts to open along x (from 0.1 s)", [&] { return doorAt().x != door0.x; }},
                    {18, "door at the open x (0.3 s)", [&] { return std::abs(doorAt().x - 0.95f) < 1e-5f; }},
                    {19, "door starts along z (from 0.3 s)", [&] { return doorAt().z != door0.z; }},
                    {54, "door at the open z (0.9 s)", [&] { return std::abs(doorAt().z - 2.56f) < 1e-5f; }},
                    {54, "park button off", [&] { return !active(parkButton()); }},
                    {54, "stop trigger off", [&] { return !active(level("ParkCollider")); }},
                    {54, "pick-up marker off", [&] { return !active(level("Complete-Parking_pickup")); }},
                    {54, "first passenger's leg 1", [&] { return clips.count(p1) == 1; }},
                    {54, "second passenger's leg 1", [&] { return clips.count(p2) == 1; }},
                    {54, "passengers no longer pedestrians",
                     [&] { return world().at(p1).tag == "Untagged" && world().at(p2).tag == "Untagged"; }}},
                   60);
    // Sixty frames have run by now, so entry n of the next timeline lies 60 + n frames after the
    // press: 114 is frame 174, or 2.9 s, and 594 is frame 654, or 10.9 s.
    EXPECT_TRUE(frozen());
    EXPECT_TRUE(active(at("ParkCamera")));

    // From 1 s after the press.
    expectTimeline(
        {{114, "first passenger at Climbingpoint1 (2.9 s)", [&] { return near(pos(p1), pos(cp1)); }},
         {114, "first passenger's leg 2", [&] { return clips.count(p1) == 2; }},
         {174, "second passenger at Climbingpoint1 (3.9 s)", [&] { return near(pos(p2), pos(cp1)); }},
         {174, "second passenger's leg 2", [&] { return clips.count(p2) == 2; }},
         {294, "first passenger at Climbingpoint2 (5.9 s)", [&] { return near(pos(p1), pos(cp2)); }},
         {294, "first passenger's leg 3", [&] { return clips.count(p1) == 3; }},
         {354, "second passenger at Climbingpoint2 (6.9 s)", [&] { return near(pos(p2), pos(cp2)); }},
         {354, "second passenger's leg 3", [&] { return clips.count(p2) == 3; }},
         {421, "door starts to close along z (from 8.0 s)", [&] { return doorAt().z > 2.56f + 1e-5f; }},
         {456, "door at the closed z (8.6 s)", [&] { return std::abs(doorAt().z - 3.19f) < 1e-5f; }},
         {457, "door starts to close along x (from 8.6 s)", [&] { return doorAt().x < 0.95f - 1e-5f; }},
         {468, "door at the closed x (8.8 s)", [&] { return std::abs(doorAt().x - 0.82f) < 1e-5f; }},
         {474, "second passenger at Climbingpoint3 (8.9 s)", [&] { return near(pos(p2), pos(cp3)); }},
         {474, "first passenger gone (8.9 s)", [&] { return !world().valid(p1); }},
         {534, "second passenger gone (9.9 s)", [&] { return !world().valid(p2); }},
         {594, "bus freed (10.9 s)", [&] { return !frozen(); }},
         {594, "park camera off", [&] { return !active(at("ParkCamera")); }},
         {594, "drop-off marker on", [&] { return active(level("Complete-Parking_drop")); }}},
        650);
    EXPECT_FALSE(active(parkButton())) << "nothing shows the park button again";
    // Two passengers with three legs each make six clips. The traveller's are taken off because it
    // walks apart from the boarding.
    EXPECT_EQ(clips.plays.size() - clips.count(traveller), 6u);

    // The bus drives on without the passenger who got off.
    Vec3 stands = pos(traveller);
    // The traveller lost its parent at the press, so moving the bus by 20 must not carry it along.
    // The tolerance of 0.05 leaves room for its own walking during the one frame.
    world().setLocalPosition(bus, world().at(bus).localPosition() + Vec3(0, 0, -20), World::Move::Continuous);
    frame();
    EXPECT_TRUE(near(pos(traveller), stands, 0.05f)) << "it walks on from where it stood";
}

// The first passenger's last leg takes 5 s but it is gone after 3: three fifths of the way.
TEST_F(BoardingTest, TheFirstPassengerVanishesThreeFifthsIntoItsLastLeg) {
    standInStop();
    ObjectId p1 = level("Passenger1");
    Vec3 from = pos(level("Climbingpoint2")), to = pos(level("Climbingpoint3"));
    action().ParkBtn();
    frames(533); // 8.9 s after the press is frame 534
    ASSERT_TRUE(world().valid(p1));
    // Read while the passenger still exists, as the next frame removes it. Its last leg began at
    // 5.9 s, frame 354, so at frame 533 it has walked 179 of 300 frames, which is 0.6 - 1/300 of
    // the way.
    Vec3 last = pos(p1);
    frame();
    EXPECT_FALSE(world().valid(p1));
    // Frame 533 is one frame (1/300 of the leg) short of three fifths.
    EXPECT_TRUE(near(last, from + (to - from) * (0.6f - 1.0f / 300), 1e-4f));
}

TEST_F(BoardingTest, EachBusOpensAndClosesItsDoorByItsName) {
    struct Case {
        const char* bus;
        float openX, openZ, closedZ, closedX;
    };
    for (Case c : {Case{"Bus1", 1.1f, 3.61f, 4.24f, 1.0f}, Case{"Bus2", 1.21f, 5.07f, 5.7f, 1.12f},
                   Case{"Bus3", 0.95f, 2.56f, 3.19f, 0.82f}, Case{"Bus4", 0.91f, 2.37f, 2.79f, 0.79f},
                   Case{"Bus5", 1.1f, 3.4f, 3.9f, 0.97f}, Case{"Bus6", 0.94f, 3.18f, 3.8f, 0.85f}}) {
        SCOPED_TRACE(c.bus);
        // Every case needs a fresh start, or the door would begin where the previous case left it.
        // The name has to be set before the press for the door to move by that bus's figures.
        begin();
        world().rename(bus, c.bus);
        float y = doorAt().y;
        action().ParkBtn();
        frames(54);
        EXPECT_NEAR(doorAt().x, c.openX, 1e-5f);
        EXPECT_NEAR(doorAt().z, c.openZ, 1e-5f);
        // 54 + 474 is frame 528, or 8.8 s, when the closing move along x ends. Bus3, for example,
        // stands at x 0.95 and z 2.56 in the first pair of checks and at z 3.19 and x 0.82 in this
        // one.
        frames(474);
        EXPECT_NEAR(doorAt().z, c.closedZ, 1e-5f);
        EXPECT_NEAR(doorAt().x, c.closedX, 1e-5f);
        EXPECT_EQ(doorAt().y, y) << "the door never moves up or down";
    }
}

TEST_F(BoardingTest, ABusOfAnotherNameBoardsWithItsDoorShut) {
    // Names are matched with their case: "bus3" is not "Bus3" and gets no door movement, while the
    // passengers and the freeing of the bus keep to frames 54 and 654.
    world().rename(bus, "bus3");
    Vec3 door0 = doorAt();
    action().ParkBtn();
    expectTimeline({{54, "passengers start", [&] { return clips.count(level("Passenger1")) == 1; }},
                    {654, "bus freed", [&] { return !frozen(); }}},
                   660);
    EXPECT_EQ(doorAt(), door0);
}

// The park button stays up until the start step; pressing it again must not start the passengers over
// from where they stand nor run the boarding twice.
TEST_F(BoardingTest, ASecondPressDuringBoardingChangesNothing) {
    standInStop();
    ObjectId p1 = level("Passenger1");
    action().ParkBtn();
    frames(30);
    action().ParkBtn();
    // The start step is due at frame 54 and still waits at frame 30, so a press that queued its
    // own would make this 2.
    EXPECT_EQ(engine.scheduler().pending(&action(), "StartAnimations"), 1u);
    // Thirty frames are gone already: 24 stands for frame 54 and 624 for frame 654, both counted
    // from the first press. Had the second press restarted the boarding, both would come 30 frames
    // later.
    expectTimeline({{24, "passengers start once", [&] { return clips.count(p1) == 1; }},
                    {624, "bus freed", [&] { return !frozen(); }}},
                   700);
    EXPECT_EQ(clips.count(p1), 3u);
    EXPECT_FALSE(loggedContaining("error"));
}

TEST_F(BoardingTest, APauseMovesTheRestOfTheTimetable) {
    standInStop();
    action().ParkBtn();
    frames(100);
    engine.clock().timeScale = 0;
    // These frames must not count. With 100 played before the pause, the door is seen closing 381
    // frames after it (481 in all) and the bus is freed after 554 (654 in all); a timetable that
    // ran on through the pause would free the bus at 254.
    frames(300);
    EXPECT_TRUE(active(at("ParkCamera")));
    engine.clock().timeScale = 1;
    expectTimeline(
        {{381, "door closing step (7.9 s of game time)", [&] { return doorAt().z > 2.56f + 1e-5f; }},
         {554, "bus freed (10.9 s of game time)", [&] { return !frozen(); }}},
        560);
}

// What the scene lacks costs its own action only: a missing drop-off marker is not shown, a missing
// passenger is one log line, the missing park button is skipped; the rest boards as usual.
TEST_F(BoardingTest, MissingStopObjectsAndPassengersAreSkipped) {
    // Gone before the bus comes on, so its first frame finds no drop-off marker.
    begin([&] {
        world().setActive(level("Complete-Parking_drop"), false);
        world().destroy(level("Passenger2"));
    });
    // Drops whatever was logged while the scene came on, so that the last check can demand exactly
    // one line.
    logLines.clear();
    EXPECT_FALSE(action().CompleteParking);
    EXPECT_FALSE(active(parkButton()));

    // Pressed without a contact at the stop, so the park button is still hidden when the start
    // step comes to switch it off.
    action().ParkBtn();
    expectTimeline({{54, "first passenger starts", [&] { return clips.count(level("Passenger1")) == 1; }},
                    {654, "bus freed", [&] { return !frozen(); }}},
                   660);
    EXPECT_FALSE(active(level("Complete-Parking_drop")));
    EXPECT_EQ(logLines,
              std::vector<std::string>{"error: ParkBtnAction finds no WalktoBus2 passenger to board"});
}

// Each leg faces its look target (pitch included) and walks to where the destination stood when the
// leg began, in all three coordinates.
TEST_F(BoardingTest, LegsFaceTheirLookPointsAndKeepTheirEndPoints) {
    ObjectId p1 = level("Passenger1");
    ASSERT_EQ(WalktoBus::Instance(engine.slots()).object, p1)
        << "the passenger registered when its level came on";
    auto* walker = world().at(p1).get<WalktoBus>();
    ObjectId cp1 = level("Climbingpoint1");
    // Called directly, without ParkBtn(), so the frames count from the start of leg 1: it takes 2
    // s (120 frames) and leg 2 takes 3 s (180 frames), each next leg starting by itself.
    walker->StartWalkingtoBusPoint1();
    EXPECT_TRUE(faces(p1, pos(cp1)));
    Vec3 firstEnd = pos(cp1);
    world().setWorldPosition(cp1, firstEnd + Vec3(0, 0, 5)); // moved after the leg began
    frames(120);
    EXPECT_TRUE(near(pos(p1), firstEnd));
    EXPECT_TRUE(faces(p1, pos(level("Climbinglookpoint2")))) << "leg 2 faces its look point";
    frames(180);
    EXPECT_TRUE(near(pos(p1), pos(level("Climbingpoint2"))));
    EXPECT_EQ(pos(p1).y, pos(level("Climbingpoint2")).y) << "it climbs with the points";
    EXPECT_TRUE(faces(p1, pos(level("Climbingpoint3"))));
}

} // namespace
} // namespace sky::test
