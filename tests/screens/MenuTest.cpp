/*
 * Steps the game frame by frame on its Menu scene and checks on which frame the buttons and the
 * attract scene reach each state. Frame numbers count from the menu's first frame, which arrive()
 * runs, so a timed check has to begin straight after it. The attract scene tests hand the stepping
 * to watchAttract(), which fills a Timeline that they compare with delays in seconds times kFps.
 * The end of a motion is compared exactly, while directions, turns and the jump to new places go
 * through near() and sameTurn(), which allow for rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "../ObjectPath.h"
#include "../flow/GameFixture.h"
#include "ScreenFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/UiLayout.h"
#include "scripts/gameplay/Traffic.h"

namespace sky::test {
namespace {

// Turns seconds into frame counts, so the expectations hold only while one step of frames() is a
// sixtieth of a second.
constexpr int kFps = 60;

// The real game, headless, started up onto the menu.
struct MenuTest : OnTheMenuWithAds {
    // The path follows the current parents, so "World/Cam" stops matching once the camera hangs
    // under the bus. Code that runs past that step keeps the id instead.
    ObjectId at(const std::string& path) { return objectAtPath(world(), path); }
    Vec3 local(ObjectId o) { return world().at(o).localPosition(); }
    Vec3 pos(ObjectId o) { return world().worldPosition(o); }
    Quat rot(ObjectId o) { return world().worldRotation(o); }
    // Loads the menu afresh and runs its first frame.
    void arrive() {
        ASSERT_EQ(run("load Menu"), "ok");
        frames(1);
        ASSERT_EQ(scene(), "Menu");
    }
    // Returns void because ASSERT_EQ needs it. A failure leaves only this helper, and the calling
    // test goes on.
    void press(const std::string& name) { ASSERT_EQ(run("press " + name), "ok"); }
};

bool near(Vec3 a, Vec3 b, float eps = 1e-3f) {
    return glm::distance(a, b) <= eps;
}
// A quaternion and its negative are the same rotation, hence the abs. For unit quaternions the dot
// is the cosine of half the angle between them, so the limit lets through about 0.16 degrees.
bool sameTurn(Quat a, Quat b) {
    return std::abs(glm::dot(a, b)) > 1 - 1e-6f;
}

TEST_F(MenuTest, FirstFrameThrowsBothButtonsOffAndEachSpringsBackAfterItsDelay) {
    struct Entrance {
        const char* button;
        double delay;
    } rows[] = {{"SettingsBtn", 0.6}, {"PlayBtn", 1.1}};
    // The resting places come from the scene's data, since after the first frame the live buttons
    // are already thrown off.
    std::vector<Vec3> rest;
    for (const Entrance& r : rows)
        rest.push_back(scenePosition("Menu", r.button));
    arrive();
    // -1 means not seen yet, so only the first frame that matches is kept.
    std::vector<int> left(std::size(rows), -1), landed(std::size(rows), -1);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(local(at(std::string("Canvas/") + rows[i].button)), Vec3(rest[i].x, -2000, rest[i].z))
            << "only y jumps";
    for (int f = 1; f <= 120; ++f) {
        frames(1);
        for (size_t i = 0; i < std::size(rows); ++i) {
            Vec3 now = local(at(std::string("Canvas/") + rows[i].button));
            EXPECT_EQ(now.x, rest[i].x) << rows[i].button;
            if (left[i] < 0 && now.y != -2000) left[i] = f;
            // Exact equality on purpose: the motion has to end on the resting place itself, not
            // close to it.
            if (landed[i] < 0 && now == rest[i]) landed[i] = f;
        }
    }
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].button);
        // Rounded because a product such as 1.1 * 60 need not be exact in a double. SettingsBtn
        // gets 36, so it moves on frame 37 and lands on 78; PlayBtn gets 66, so 67 and 108, inside
        // the 120 frames watched.
        int delay = int(std::lround(rows[i].delay * kFps));
        EXPECT_EQ(left[i], delay + 1) << "moves on the first frame after its delay";
        EXPECT_EQ(landed[i], delay + 42) << "lands 0.7 s after it set off";
    }
}

// Both buttons: the advertisement first, then the instant loading scene's target, then the loading
// scene on the next frame, which goes straight on. Also pressed while the attract scene runs: the
// buttons never wait for it.
TEST_F(MenuTest, PlayAndSettingsAskForTheMenuAdvertisementThenLeaveThroughTheInstantLoadingScene) {
    struct Row {
        const char* button;
        const char* target;
        int pressAtFrame; // after the menu's first frame
    } rows[] = {{"PlayBtn", "LevelSelection", 120},
                {"SettingsBtn", "Settings", 120},
                {"PlayBtn", "LevelSelection", 10 * kFps},
                {"SettingsBtn", "Settings", 17 * kFps}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.button) + " at frame " + std::to_string(r.pressAtFrame));
        arrive();
        frames(r.pressAtFrame);
        // Marker values, so that an untouched target can be told from a written one.
        loadingTarget() = "before";
        loading1Target() = "before1";
        // Cleared after the wait, so the count below covers this press alone.
        ads.seen.clear();
        press(r.button);
        ASSERT_EQ(ads.seen.size(), 1u);
        EXPECT_EQ(ads.seen[0].placement, "menu");
        EXPECT_EQ(ads.seen[0].loading1, "before1") << "asked for before anything is written";
        EXPECT_EQ(ads.seen[0].scene, "Menu");
        EXPECT_EQ(loading1Target(), r.target);
        EXPECT_EQ(loadingTarget(), "before") << "the animated loading scene is not used";
        EXPECT_EQ(scene(), "Menu") << "the scene changes after the press";
        frames(1);
        EXPECT_EQ(scene(), "Loading1");
        EXPECT_EQ(framesUntilSceneChanges(10), 1);
        EXPECT_EQ(scene(), r.target);
    }
}

// The buttons rest whole on the screen and take taps from 4:3 to 21:9, and the entrance throws them
// off it.
TEST_F(MenuTest, ButtonsRestOnScreenAtEveryAspectAndStartOffIt) {
    const char* buttons[] = {"Canvas/PlayBtn", "Canvas/SettingsBtn"};
    arrive();
    for (Vec2 size : kScreenSizes) {
        UiLayout layout;
        layout.compute(world(), size);
        // Layout y grows downwards, so a top edge beyond the height puts the whole button below
        // the screen.
        for (const char* b : buttons)
            EXPECT_GT(expected(layout.find(at(b)), b).rect.min.y, size.y) << b << " at " << sizeName(size);
    }
    // The later button lands on frame 108.
    frames(120);
    for (Vec2 size : kScreenSizes) {
        UiLayout layout;
        layout.compute(world(), size);
        for (const char* b : buttons) {
            SCOPED_TRACE(std::string(b) + " at " + sizeName(size));
            expectOnScreen(layout, world(), at(b), size, false, true);
        }
    }
}

// When each step of the attract scene showed, in frames from the menu's first frame (frame 0), and
// what held along the way.
struct Timeline {
    // A frame of -1 means the step did not show while watched.
    int camTurned = -1, camArrived = -1;       // ChangeCam
    int busArrived = -1;                       // the first drive
    int flightSetOff = -1, flightLeg1End = -1; // MovetoFlightPoint1
    int flightTurned = -1, flightLeg2End = -1; // MovetoFlightPoint2
    int camAboard = -1;                        // ChangeBusPosition
    // The three flags that start true only record a breach, so they also stay true if their step
    // never comes; check them together with the frame numbers.
    bool busKeptHeight = true, flightKeptX = true, busStoodAtPoint2 = true, jumpedAtOnce = false;
};

// Call it right after the menu's first frame: it counts from 1 at its own first step and takes the
// starting places as they are then.
Timeline watchAttract(MenuTest& t, int lastFrame) {
    Timeline tl;
    World& w = t.world();
    ObjectId bus = t.at("World/Bus"), cam = t.at("World/Cam"), flight = t.at("World/FlightStand/Aircraft");
    ObjectId point2 = t.at("World/MenuPoints/Point2"), camFinal = t.at("World/MenuPoints/CamFinalPos"),
             look2 = t.at("World/MenuPoints/lookpoint2"), fp2 = t.at("World/MenuPoints/FlightPoint2"),
             busSt = t.at("World/MenuPoints/BusStPoint"), camPos = t.at("World/MenuPoints/CamPos");
    const Vec3 leg1{-392.9f, 3.1f, -142.4f};
    float busY = t.pos(bus).y;
    Vec3 flightStart = t.pos(flight);
    for (int f = 1; f <= lastFrame; ++f) {
        t.frames(1);
        Vec3 b = t.pos(bus), fl = t.local(flight);
        // Tested before the bus checks below, because on this frame the bus jumps to its new place
        // and they must no longer apply.
        if (tl.camAboard < 0 && w.at(cam).parent() == bus) {
            tl.camAboard = f;
            tl.jumpedAtOnce = near(t.pos(cam), t.pos(camPos)) && sameTurn(t.rot(cam), t.rot(camPos)) &&
                              near(b, t.pos(busSt)) && sameTurn(t.rot(bus), t.rot(busSt));
        }
        if (tl.camAboard < 0 && b.y != busY) tl.busKeptHeight = false;
        // Only x and z count, as the bus keeps its own height on the drive.
        if (tl.busArrived < 0 && b.x == t.pos(point2).x && b.z == t.pos(point2).z) tl.busArrived = f;
        if (tl.busArrived >= 0 && tl.camAboard < 0 && !(b.x == t.pos(point2).x && b.z == t.pos(point2).z))
            tl.busStoodAtPoint2 = false;
        if (tl.camTurned < 0 && sameTurn(t.rot(cam), t.rot(camFinal))) tl.camTurned = f;
        if (tl.camArrived < 0 && t.pos(cam) == t.pos(camFinal)) tl.camArrived = f;
        if (tl.flightSetOff < 0 && t.pos(flight) != flightStart) tl.flightSetOff = f;
        if (tl.flightLeg1End < 0 && fl == leg1) tl.flightLeg1End = f;
        if (tl.flightTurned < 0 && sameTurn(t.rot(flight), t.rot(look2))) tl.flightTurned = f;
        // The second leg changes y and z only, so x must stay where the first leg left it.
        if (tl.flightTurned >= 0 && fl.x != leg1.x) tl.flightKeptX = false;
        if (tl.flightLeg2End < 0 && fl.y == t.pos(fp2).y && fl.z == t.pos(fp2).z) tl.flightLeg2End = f;
    }
    return tl;
}

TEST_F(MenuTest, AttractSceneRunsItsStepsOnTheirDelaysAndEndsWithTheBusShuttlingTheCameraAboard) {
    arrive();
    ObjectId bus = at("World/Bus"), cam = at("World/Cam");
    Vec3 toPoint2 = pos(at("World/MenuPoints/Point2")) - pos(bus);
    EXPECT_TRUE(near(glm::normalize(forwardOf(rot(bus))), glm::normalize(toPoint2)))
        << "the bus faces Point2 from the first frame";
    Timeline tl = watchAttract(*this, 17 * kFps);
    // A step shows on the frame its delay ends; a motion it starts moves from the next frame on and lands
    // exactly its duration later.
    EXPECT_EQ(tl.camTurned, 6 * kFps) << "ChangeCam runs first, though scheduled after the aircraft's step";
    EXPECT_EQ(tl.camArrived, 6 * kFps + 150) << "a 2.5 s glide";
    EXPECT_EQ(tl.busArrived, 8 * kFps);
    EXPECT_EQ(tl.flightSetOff, 8 * kFps + 1);
    EXPECT_EQ(tl.flightLeg1End, 13 * kFps);
    EXPECT_EQ(tl.flightTurned, 13 * kFps);
    EXPECT_EQ(tl.camAboard, 16 * kFps);
    // It ends at 18 s, frame 1080, and the watch stops at frame 1020.
    EXPECT_EQ(tl.flightLeg2End, -1) << "the climb is still on at 17 s";
    EXPECT_TRUE(tl.busKeptHeight);
    EXPECT_TRUE(tl.flightKeptX);
    EXPECT_TRUE(tl.busStoodAtPoint2) << "the shuttle waits for the last step";
    EXPECT_TRUE(tl.jumpedAtOnce);

    // From then on the bus shuttles and the camera rides with it.
    Vec3 offset = glm::inverse(rot(bus)) * (pos(cam) - pos(bus));
    Vec3 busBefore = pos(bus);
    // Brings the clock to 19 s, which also carries the aircraft past the end of its climb.
    frames(2 * kFps);
    EXPECT_GT(glm::distance(pos(bus), busBefore), 5.0f);
    EXPECT_TRUE(near(glm::inverse(rot(bus)) * (pos(cam) - pos(bus)), offset));
    Vec3 leg2 = local(at("World/FlightStand/Aircraft"));
    Vec3 fp2 = pos(at("World/MenuPoints/FlightPoint2"));
    EXPECT_EQ(Vec3(-392.9f, fp2.y, fp2.z), leg2) << "the climb ended at 18 s on FlightPoint2's y and z";
}

// Left while the bus shuttles with the camera aboard, and entered again through the settings screen.
TEST_F(MenuTest, EveryVisitRestartsTheAttractSceneFromWhereTheSceneDataPutsItsObjects) {
    arrive();
    // Looks the paths up on every call, as the objects are to be found anew after the scene is
    // entered again.
    auto placement = [&] {
        return std::vector<Vec3>{pos(at("World/Bus")), pos(at("World/Cam")),
                                 pos(at("World/FlightStand/Aircraft"))};
    };
    std::vector<Vec3> firstFrame = placement();
    frames(17 * kFps);
    press("SettingsBtn");
    // One frame brings Loading1, the next Settings, and the third runs on in Settings.
    frames(3);
    ASSERT_EQ(scene(), "Settings");
    frames(120);
    press("HomeBtn");
    frames(1);
    ASSERT_EQ(scene(), "Loading1");
    ASSERT_EQ(framesUntilSceneChanges(10), 1);
    ASSERT_EQ(scene(), "Menu");
    ASSERT_TRUE(at("World/Cam")) << "the camera is a root again, not riding on the bus";
    EXPECT_EQ(placement(), firstFrame);
    // The frame that brought the menu in serves as frame 0, so no extra frame is run first. The
    // last frame watched, 960, is the very one on which the camera goes aboard.
    Timeline tl = watchAttract(*this, 16 * kFps);
    EXPECT_EQ(tl.camTurned, 6 * kFps);
    EXPECT_EQ(tl.busArrived, 8 * kFps);
    EXPECT_EQ(tl.flightTurned, 13 * kFps);
    EXPECT_EQ(tl.camAboard, 16 * kFps);
}

TEST_F(MenuTest, TheBusShuttleIsSwitchedOffInTheSceneAndOnlyTheLastStepStartsIt) {
    arrive();
    ObjectId bus = at("World/Bus");
    const Behaviour* driving = nullptr;
    for (auto& c : world().at(bus).components())
        if (c->type() == CarDriving::staticType()) driving = c->asBehaviour();
    ASSERT_TRUE(driving) << "the bus carries its shuttle";
    EXPECT_FALSE(driving->enabled()) << "the scene switches it off; only the attract scene switches it on";
    frames(16 * kFps);
    // Taken on the frame of the last step, after the bus has jumped, so the difference below comes
    // from the shuttle and not from the jump.
    Vec3 stood = pos(bus);
    frames(30);
    EXPECT_TRUE(driving->enabled());
    EXPECT_NE(pos(bus), stood) << "switched on by the last step";
}

} // namespace
} // namespace sky::test
