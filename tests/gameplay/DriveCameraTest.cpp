#include <gtest/gtest.h>

#include <algorithm>

#include "scripts/gameplay/DriveCamera.h"
#include "scripts/gameplay/GameplayScripts.h"
#include "scripts/gameplay/LevelInPlay.h"
#include "tests/vehicle/BusScene.h"

namespace sky::test {
namespace {

// The bus scene of the vehicle tests with a chase camera on it.
struct DriveCameraTest : BusScene {
    ObjectId cam;
    DriveCamera* camera = nullptr;

    DriveCameraTest() { registerGameplayScripts(engine.scripts()); }
    void withCamera() {
        cam = object("DriveCam", Vec3(0, 50, 50));
        world().attach(cam, std::make_unique<Camera>());
        world().commit(cam);
        camera = &engine.add<DriveCamera>(cam);
    }
    // The bus comes on as the level controller brings one on: as the bus in play.
    ObjectId makeBus(Vec3 at = Vec3(0, 0.02f, 0)) {
        LevelInPlay::of(engine.slots()).bus = BusScene::makeBus(at);
        return bus;
    }
    Vec3 camAt() { return world().worldPosition(cam); }
    // Metres behind the bus's middle the chase view stands: its distance is from the 10 m bus's tail.
    float standsBack() const { return camera->distance + 5; }
    Vec3 looking() { return world().worldRotation(cam) * Vec3(0, 0, -1); }
    // Where the camera stands from the bus as drawn, in the bus's heading frame (+Z behind it).
    Vec3 behindDrawn() {
        Transform b = world().drawTransform(bus);
        return glm::inverse(b.rotation) * (camAt() - b.position);
    }
};

TEST_F(DriveCameraTest, FollowsTheActiveBusFromBehindAndAboveAndTurnsWithIt) {
    ground();
    withCamera();
    drive(0.5, {});
    EXPECT_FALSE(camera->target()) << "no bus on yet";
    makeBus();
    drive(0.5, {});
    ASSERT_EQ(camera->target(), bus);
    Vec3 rel = behindDrawn();
    EXPECT_NEAR(rel.z, standsBack(), 0.3f) << "behind at once when a bus comes on";
    EXPECT_NEAR(rel.y, camera->height, 0.3f);
    EXPECT_NEAR(rel.x, 0, 0.1f);
    EXPECT_LT(looking().z, -0.9f) << "looking where the bus goes";
    drive(4, pedals(1, 0));
    drive(3, pedals(0.4f, 0, 1)); // round a full-lock corner
    ASSERT_GT(forward().x, 0.7f) << "the bus turned right";
    EXPECT_GT(behindDrawn().x, 1) << "the camera swings round after it, not at once";
    drive(3, pedals(0.4f, 0)); // and on along the new street
    Vec3 heading = forward();
    heading.y = 0;
    heading = glm::normalize(heading);
    Vec3 back = glm::normalize(Vec3(camAt().x - position().x, 0, camAt().z - position().z));
    EXPECT_LT(glm::dot(heading, back), -0.97f) << "still behind the bus after it turned";
    EXPECT_GT(glm::dot(heading, glm::normalize(Vec3(looking().x, 0, looking().z))), 0.97f);
    float dist = glm::distance(Vec2(camAt().x, camAt().z), Vec2(position().x, position().z));
    EXPECT_NEAR(dist, standsBack(), 0.5f);
}

// At 45 frames a second each frame takes one or two physics steps; the bus is drawn between them. A
// camera tied to the stepped placement would jump 0.3 m against it every other frame.
TEST_F(DriveCameraTest, DoesNotJudderAgainstTheDrawnBus) {
    ground();
    makeBus();
    withCamera();
    drive(1, {});
    drive(10, pedals(1, 0));
    ASSERT_GT(speedKmh(), 60);
    Vec3 last = behindDrawn();
    float jolt = 0;
    for (int i = 0; i < 90; ++i) {
        drive(1.0 / 45, pedals(1, 0), 1.0 / 45);
        Vec3 now = behindDrawn();
        jolt = std::max(jolt, glm::distance(now, last));
        last = now;
    }
    EXPECT_LT(jolt, 0.03f);
}

// Into a corner at 30 and at 120 frames a second: the camera swings round behind the bus the same way.
TEST_F(DriveCameraTest, SwingsRoundTheSameAtAnyFrameRate) {
    Vec3 lag[2];
    ground();
    for (int run = 0; run < 2; ++run) {
        double frame = run == 0 ? 1.0 / 30 : 1.0 / 120;
        makeBus(Vec3(run * 200.0f, 0.02f, 0));
        withCamera();
        drive(1, {}, frame);
        drive(3, pedals(1, 0), frame);
        drive(1.5, pedals(0.5f, 0, 1), frame);
        lag[run] = behindDrawn();
        world().destroy(bus);
        world().destroy(cam);
        drive(0.1, {}, frame);
    }
    EXPECT_GT(lag[0].x, 1) << "in the turn the camera trails outside it";
    EXPECT_NEAR(lag[0].x, lag[1].x, 0.15f);
    EXPECT_NEAR(lag[0].z, lag[1].z, 0.15f);
}

// The faster the bus goes forward, the further ahead the view looks (flatter), never past its limit;
// backing up looks no further than standing.
TEST_F(DriveCameraTest, LooksFurtherAheadTheFasterTheBusGoes) {
    ground();
    makeBus();
    withCamera();
    drive(1, {});
    float standing = looking().y;
    EXPECT_NEAR(camera->lookingAhead(), camera->lookAhead, 0.01f);
    EXPECT_LT(standing, -0.3f) << "looking down at the road ahead of the bus";
    drive(8, pedals(1, 0));
    ASSERT_GT(speedKmh(), 50);
    EXPECT_GT(looking().y, standing + 0.05f) << "flatter at speed";
    EXPECT_GT(camera->lookingAhead(), camera->lookAhead + 4);
    EXPECT_LE(camera->lookingAhead(), camera->lookAheadMost);
    drive(6, pedals(0, 1));
    float stoppedAt = position().z;
    drive(4, pedals(0, 1)); // held at a standstill, the brake backs the bus up
    ASSERT_GT(position().z, stoppedAt + 1) << "backing up";
    EXPECT_NEAR(camera->lookingAhead(), camera->lookAhead, 0.3f);
}

TEST_F(DriveCameraTest, StaysInFrontOfAWallBehindTheBus) {
    ground();
    makeBus();
    wall(Vec3(0, 3, 5), Vec3(20, 6, 0.3f)); // 5 m behind the bus's middle, right at its tail
    withCamera();
    for (int i = 0; i < 120; ++i) {
        drive(1.0 / 60, {});
        ASSERT_LT(camAt().z, 5 - 0.15f - 0.2f) << "frame " << i;
    }
    // Backing up to the wall and pulling away: the camera never goes through, and springs back out.
    drive(2, pedals(0, 1));
    EXPECT_LT(camAt().z, 5 - 0.15f - 0.2f);
    drive(6, pedals(1, 0));
    EXPECT_NEAR(behindDrawn().z, standsBack(), 0.3f) << "free of the wall, back behind the bus";
}

TEST_F(DriveCameraTest, ACrashPunchesAndSpringsBackWithinAFifthOfASecond) {
    ground();
    makeBus();
    wall(Vec3(0, 2, -40), Vec3(20, 4, 0.3f));
    withCamera();
    drive(1, {});
    double start = -1, end = -1;
    float most = 0, whileBraking = 0;
    for (int i = 0; i < 60 * 10; ++i) {
        drive(1.0 / 60, i < 120 ? pedals(1, 0) : i < 150 ? pedals(0, 1) : pedals(1, 0));
        if (i >= 120 && i < 150) whileBraking = std::max(whileBraking, camera->punch());
        double now = engine.clock().time;
        if (camera->punch() > 0 && start < 0) start = now;
        if (start >= 0 && end < 0 && camera->punch() == 0) end = now;
        most = std::max(most, camera->punch());
    }
    EXPECT_EQ(whileBraking, 0) << "braking hard is no crash";
    ASSERT_GE(start, 0) << "the crash into the wall punched";
    EXPECT_GT(most, 0.05f);
    EXPECT_LE(most, 0.3f) << "subtle";
    ASSERT_GE(end, 0);
    EXPECT_LE(end - start, DriveCamera::kPunchSeconds);
}

// A punch asked for by a script (a scrape against scenery) follows its strength, lasts no longer than a
// crash's, and a weaker one does not cut short a stronger one under way.
TEST_F(DriveCameraTest, AScriptsPunchFollowsItsStrengthAndEndsWithinAFifthOfASecond) {
    ground();
    makeBus();
    withCamera();
    drive(1, {});
    auto peakOf = [&](float strength, float weaker = -1) {
        camera->punch(strength);
        float most = 0;
        int frames = 0;
        for (; frames < 60; ++frames) {
            drive(1.0 / 60, {});
            if (frames == 1 && weaker >= 0) camera->punch(weaker);
            most = std::max(most, camera->punch());
            if (frames > 0 && camera->punch() == 0) break;
        }
        EXPECT_LE(frames, int(DriveCamera::kPunchSeconds * 60) + 1) << "over within a fifth of a second";
        return most;
    };
    EXPECT_EQ(peakOf(0), 0) << "no strength, no punch";
    float half = peakOf(0.5f), full = peakOf(1), beyond = peakOf(5);
    EXPECT_GT(half, 0.05f);
    EXPECT_NEAR(full, 2 * half, 0.01f);
    EXPECT_LE(full, 0.3f) << "subtle";
    EXPECT_EQ(beyond, full) << "strength stops at 1";
    EXPECT_EQ(peakOf(1, 0.2f), full) << "a weaker punch leaves a stronger one be";
}

} // namespace
} // namespace sky::test
