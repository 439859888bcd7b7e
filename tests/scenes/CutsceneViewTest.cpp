#include <sstream>

#include "SceneFixture.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/SceneSnapshot.h"
#include "scripts/gameplay/DriveCamera.h"

namespace sky::test {
namespace {

// The driving views, the cutscene cameras that take over from them and the HUD meanwhile, through the
// real levels and buses.
struct CutsceneViewTest : SceneFixture {
    ObjectId bus() { return world().find("Bus" + std::to_string(busNumber)); }
    int busNumber = 1;
    DriveCamera& driveCamera() { return component<DriveCamera>(world().find("DriveCamera")); }
    std::string shown() { return world().at(pickCamera(world())).name(); }
    // The camera's place in the bus's own axes (+Z toward the tail).
    Vec3 cameraInBus() {
        Transform b = world().drawTransform(bus());
        return glm::inverse(b.rotation) * (world().worldPosition(world().find("DriveCamera")) - b.position);
    }
    // Puts the bus `along` metres ahead of the centre of the bay whose trigger is `trigger`, at rest.
    void placeInBay(const char* trigger, float along = 0) {
        ObjectId t = world().find(trigger);
        ASSERT_TRUE(t) << trigger;
        Vec3 at = world().worldPosition(t);
        float yaw = yawPitchRollFromQuat(world().worldRotation(t)).x;
        Vec3 p = Vec3(at.x, 0, at.z) + quatFromYawPitchRoll(Vec3(yaw, 0, 0)) * Vec3(0, 0, -along);
        std::ostringstream cmd;
        cmd << "place Bus" << busNumber << " " << p.x << " " << p.y << " " << p.z << " " << yaw;
        ASSERT_EQ(run(cmd.str()), "ok");
        frames(20);
    }
    // How much of the bay's length the bus has to spare at either end.
    float slack() {
        ObjectId t = world().find("ParkCollider");
        return (get<Collider>(t)->size.z - get<Collider>(bus())->size.z) / 2;
    }
    bool on(const char* name) { return run(std::string("active ") + name) == "yes"; }
};

TEST_F(CutsceneViewTest, TheChosenViewComesBackAfterTheBoardingAndTheDeparture) {
    busNumber = 2;
    play(1, busNumber);
    ASSERT_EQ(shown(), "DriveCamera");
    EXPECT_EQ(driveCamera().view(), DriveCamera::View::Chase);
    EXPECT_GT(cameraInBus().z, 7) << "behind the tail of the 14 m bus";

    // The button, and the keys that stand for it (C, the pad's Y), each switch once.
    ASSERT_EQ(run("press ViewBtn"), "ok");
    frames(2);
    EXPECT_EQ(driveCamera().view(), DriveCamera::View::Cab);
    Vec3 seat = cameraInBus();
    EXPECT_LT(seat.z, -6.5f) << "at the front of the bus";
    EXPECT_NEAR(seat.y, 2.35f, 0.2f) << "at a seated driver's eye";
    EXPECT_LT(std::abs(seat.x), 1.25f) << "inside the bus";
    ASSERT_TRUE(game->pressButtonFor({"SwitchView"}));
    EXPECT_EQ(driveCamera().view(), DriveCamera::View::Chase);
    ASSERT_TRUE(game->pressButtonFor({"SwitchView"}));
    EXPECT_EQ(driveCamera().view(), DriveCamera::View::Cab);

    // The boarding: the park camera has the view, the driving HUD goes, the pause button stays.
    placeInBay("ParkCollider");
    ASSERT_TRUE(on("ParkButton"));
    ASSERT_EQ(run("press ParkButton"), "ok");
    frames(1);
    EXPECT_EQ(shown(), "ParkCamera");
    for (const char* item :
         {"SteeringWheel", "GasPedal", "TimeBox", "MiniMap", "LifeBar", "ViewBtn", "Speedometer"})
        EXPECT_FALSE(on(item)) << item << " during the boarding";
    EXPECT_TRUE(on("PauseBtn"));
    EXPECT_FALSE(game->pressButtonFor({"SwitchView"})) << "no view to switch while the cutscene shows";
    ASSERT_EQ(run("wait 11"), "ok");
    EXPECT_EQ(shown(), "DriveCamera") << "the boarding is over";
    EXPECT_EQ(driveCamera().view(), DriveCamera::View::Cab) << "the view chosen before it";
    for (const char* item :
         {"SteeringWheel", "GasPedal", "TimeBox", "MiniMap", "LifeBar", "ViewBtn", "Speedometer"})
        EXPECT_TRUE(on(item)) << item << " after the boarding";
    EXPECT_FALSE(on("ParkButton")) << "the park button stays gone";
    EXPECT_FALSE(on("LeftArrow")) << "the wheel's mode keeps the arrows off";

    // The departure: the aircraft's camera has the view and the HUD goes again, to the level's end.
    placeInBay("DropCollider");
    ASSERT_TRUE(on("DropButton"));
    ASSERT_EQ(run("press DropButton"), "ok");
    ASSERT_EQ(run("wait 1.3"), "ok");
    EXPECT_EQ(shown(), "FlightCam");
    EXPECT_FALSE(on("SteeringWheel"));
    EXPECT_FALSE(on("TimeBox"));
}

// Wherever the bus stands in the bay (at its front, its middle or its back, a little over the line as a
// player may), the park camera is clear of the props (not under the shelter's roof or in a tree's crown,
// nothing between it and the bus) and sees the door and both passengers. The spot the boarding used to
// take fails this on levels 12, 18 and 19.
TEST_F(CutsceneViewTest, TheParkCameraSeesTheDoorAndTheWalkersFromClearOfTheProps) {
    for (int level = 1; level <= 20; ++level)
        for (int n = 1; n <= 6; ++n) {
#ifdef SKYPORT_SANITIZED_BUILD
            // The sanitizers look for memory faults, not at the framing: one level that used to fail.
            if (level != 12) continue;
#endif
            busNumber = n;
            play(level, n);
            float over = slack() + 0.25f;
            for (float along : {-over, 0.0f, over}) {
                SCOPED_TRACE("level " + std::to_string(level) + ", Bus" + std::to_string(n) + ", " +
                             std::to_string(along) + " m ahead of the bay's middle");
                play(level, n);
                placeInBay("ParkCollider", along);
                ASSERT_TRUE(on("ParkButton"));
                ASSERT_EQ(run("press ParkButton"), "ok");
                frames(1);
                ASSERT_EQ(shown(), "ParkCamera");
                Vec3 eye = world().worldPosition(world().find("ParkCamera"));
                Vec3 door =
                    world().worldPosition(world().childByName(bus(), "Climbingpoint1")) + Vec3(0, 1, 0);
                const PhysicsWorld& physics = game->physics();
                EXPECT_FALSE(physics.raycast(eye + Vec3(0, 40, 0), eye, {}).hit) << "under a roof or a crown";
                EXPECT_FALSE(physics.raycast(door, eye, bus()).hit)
                    << "a prop between the bus and the camera";
                // A walker shows when its head or either side of it does (past a sign's pole).
                auto clear = [&](Vec3 to) {
                    RayHit hit = physics.raycast(eye, to, bus());
                    return !hit.hit || hit.distance > glm::distance(eye, to) - 0.6f;
                };
                for (const char* walker : {"Passenger1", "Passenger2"}) {
                    ObjectId w = world().find(walker);
                    ASSERT_TRUE(w) << walker;
                    Vec3 head = world().worldPosition(w) + Vec3(0, 1.5f, 0);
                    Vec3 across = glm::normalize(glm::cross(head - eye, Vec3(0, 1, 0))) * 0.25f;
                    EXPECT_TRUE(clear(head) || clear(head + across) || clear(head - across))
                        << walker << " hidden";
                }
                EXPECT_TRUE(clear(door)) << "the door hidden";
            }
        }
}

} // namespace
} // namespace sky::test
