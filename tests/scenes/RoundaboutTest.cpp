#include <cmath>

#include "SceneFixture.h"
#include "engine/core/Controls.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/vehicle/RouteFollower.h"
#include "engine/vehicle/VehicleTuning.h"

namespace sky::test {
namespace {

// The east roundabout as Roundabout.json lays it out around its centre.
constexpr float kCentreX = 200, kCentreZ = -100;
constexpr float kInner = 15.5f, kOuter = 24.5f, kLane = 20; // asphalt edges and the ring's centre line
constexpr float kPi = 3.14159265f;

// Every body a bus bumps into, as the bus hears it.
class Bumps : public ScriptOf<Bumps, Script> {
  public:
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type = ScriptTypeBuilder<Bumps>("RoundaboutBumps").build();
        return type;
    }
    std::vector<ObjectId> met;
    void onCollisionEnter(ObjectId other) override { met.push_back(other); }
};

Vec3 onRing(float degrees, float radius = kLane) {
    float t = degrees * kPi / 180;
    return Vec3(kCentreX + radius * std::cos(t), 0, kCentreZ - radius * std::sin(t));
}

// In from the west arm's right lane, three quarters round counter-clockwise on the centre line (west,
// south, east, north) and out along the north arm's right lane.
std::vector<Vec3> westToNorth() {
    std::vector<Vec3> route;
    for (float x : {150.0f, 160.0f, 170.0f, 174.0f})
        route.emplace_back(x, 0, kCentreZ + 2.5f);
    for (float t = 195; t <= 435.1f; t += 7.5f)
        route.push_back(onRing(t));
    for (float z : {-126.0f, -135.0f, -150.0f, -165.0f})
        route.emplace_back(kCentreX + 2.5f, 0, z);
    return route;
}

float ringRadius(Vec3 p) {
    return std::hypot(p.x - kCentreX, p.z - kCentreZ);
}

// Whether a point is on the roundabout's asphalt: the ring, an arm (5 m either side of its axis) or the
// flares either side of each arm (5 to 10.5 m off its axis for its first 8 m past the ring).
bool onRoad(Vec3 p) {
    float r = ringRadius(p);
    if (r >= kInner && r <= kOuter) return true;
    float dx = p.x - kCentreX, dz = p.z - kCentreZ;
    for (Vec3 out : {Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0), Vec3(0, 0, 1)}) {
        float along = dx * out.x + dz * out.z, right = -dx * out.z + dz * out.x;
        if (along < 20) continue;
        if (std::abs(right) <= 5 || (std::abs(right) <= 10.5f && along <= 32)) return true;
    }
    return false;
}

struct Case {
    int bus;
    // Bus2's 30 degree lock, less at speed, on a 10.2 m wheelbase takes it round wider than the lane even
    // at 9 km/h: its tail overhangs the outer kerb past the east arm. It must still touch nothing.
    bool staysOnAsphalt;
};

struct RoundaboutTest : SceneFixture, ::testing::WithParamInterface<Case> {};

// A bus goes round at a roundabout's crawl with its whole body on the asphalt, clear of the island, and
// leaves on the exit lane without touching anything of the town.
TEST_P(RoundaboutTest, BusGoesRoundInItsLaneAndOutOnTheNorthArm) {
    std::string name = "Bus" + std::to_string(GetParam().bus);
    play(2, GetParam().bus); // no help page on level 2
    ASSERT_EQ(run("active " + name), "yes");
    ObjectId bus = at("World/Buses/" + name), town = at("World/Town");
    ASSERT_TRUE(world().valid(town));
    auto* tuning = get<VehicleTuning>(bus);
    auto* body = get<Collider>(bus);
    BodyControl* physics = game->engine().service<BodyControl>();
    ASSERT_TRUE(tuning && body && physics);
    RouteFollower::Tuning drive;
    drive.cruiseKmh = 9; // a crawl: the longest bus loses lock with speed and runs wide past 9 km/h
    drive.cornerKmh = 8;
    drive.maxSteerDegrees = tuning->maxSteerDegrees;
    drive.wheelbase = world().at(at("World/Buses/" + name + "/WheelRL")).localPosition().z -
                      world().at(at("World/Buses/" + name + "/WheelFL")).localPosition().z;
    RouteFollower follower(westToNorth(), drive);

    ASSERT_EQ(run("place " + name + " 150 0 -97.5 -90"), "ok");
    frames(30);
    Bumps& bumps = game->engine().add<Bumps>(bus);
    float nearest = INFINITY; // of the body's corners from the centre, while on the ring
    int offRoad = 0;          // frames with a corner of the body off the asphalt
    for (int frame = 0; frame < 90 * 60 && !follower.arrived(); ++frame) {
        RouteFollower::Pose pose;
        pose.position = world().worldPosition(bus);
        Quat turn = world().worldRotation(bus);
        pose.forward = forwardOf(turn);
        pose.speedKmh = glm::dot(physics->velocity(bus), pose.forward) * 3.6f;
        game->setDriveOverride(follower.drive(pose));
        frames(1);
        if (ringRadius(pose.position) > kOuter + 4) continue;
        bool off = false;
        for (float sx : {-0.5f, 0.5f})
            for (float sz : {-0.5f, 0.5f}) {
                Vec3 corner = pose.position + turn * (body->center + Vec3(sx, 0, sz) * body->size);
                nearest = std::min(nearest, ringRadius(corner));
                off = off || !onRoad(corner);
            }
        offRoad += off;
    }
    game->setDriveOverride(DriveInput{});
    frames(60);

    EXPECT_TRUE(follower.arrived()) << follower.remaining() << " m short";
    Vec3 end = world().worldPosition(bus);
    EXPECT_NEAR(end.x, kCentreX + 2.5f, 1.0f) << "in the north arm's right lane";
    EXPECT_LT(end.z, -150);
    EXPECT_LT(forwardOf(world().worldRotation(bus)).z, -0.95f) << "heading north along it";
    EXPECT_GT(nearest, kInner) << "clear of the island's kerb";
    if (GetParam().staysOnAsphalt) {
        EXPECT_EQ(offRoad, 0) << "frames with a corner over the outer kerb or an arm's pavement";
    }
    RecordProperty("off_road_frames", std::to_string(offRoad));
    int withTown = 0;
    for (ObjectId other : bumps.met)
        for (ObjectId o = other; world().valid(o); o = world().at(o).parent())
            withTown += o == town;
    EXPECT_EQ(withTown, 0) << bumps.met.size() << " bumps in all";
    RecordProperty("nearest", std::to_string(nearest));
}

INSTANTIATE_TEST_SUITE_P(ShortestLockAndLongest, RoundaboutTest,
                         ::testing::Values(Case{1, true}, Case{2, false}),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             return "Bus" + std::to_string(p.param.bus);
                         });

} // namespace
} // namespace sky::test
