/*
 * Checks the gameplay scene as it is loaded: the references between objects, the names, tags and
 * component settings that the level controller, the buses, the stops, the walkers and the traffic
 * depend on. Each test boots the scene afresh and reads its object tree; nothing is driven or
 * boarded here. Level groups and buses start switched off, so a rule about what is active switches
 * on one level and one bus, checks, and switches both off before the next pair. Rules that compare
 * buses or levels with one another gather their figures in a loop and judge them during it or
 * after it.
 */
#include "SceneFixture.h"
#include "engine/core/Visuals.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/ui/UiComponents.h"
#include "engine/vehicle/VehicleTuning.h"
#include "scripts/gameplay/BusParkingCheck.h"
#include "scripts/gameplay/CheckCollision.h"
#include "scripts/gameplay/LevelManager.h"
#include "scripts/gameplay/ParkBtnAction.h"
#include "scripts/gameplay/PassengerWalkers.h"
#include "scripts/gameplay/Traffic.h"

namespace sky::test {
namespace {

struct MainGameSceneTest : SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        boot("MainGameScene"); // the scene as it comes in, before the level controller's set-up
    }
    LevelManager& manager() { return *get<LevelManager>(at("LevelManager")); }
    // Expects rather than asserts, so one dead reference is reported under its label and the loop
    // goes on to the rest.
    void expectLive(ObjectId id, const std::string& what) { EXPECT_TRUE(world().valid(id)) << what; }
    // An object without a camera reads as -1000, so the checks for 0 and for above 0 fail on it
    // instead of following a null pointer.
    int priorityOf(ObjectId id) { return get<Camera>(id) ? get<Camera>(id)->priority : -1000; }
};

// The controller's lists are matched by index: entry 0 must be Level1 or Bus1, entry 19 Level20.
// Reordering a list in the scene would pair a level number with the wrong group even though every
// reference stayed valid. The sizes are asserted first because the loops below index up to them.
TEST_F(MainGameSceneTest, TheLevelControllerHasEveryGroupBusAndStartInactive) {
    LevelManager& m = manager();
    ASSERT_EQ(m.Levels.size(), 20u);
    ASSERT_EQ(m.Buses.size(), 6u);
    ASSERT_EQ(m.StartPoints.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        expectLive(m.Levels[i], "level group");
        EXPECT_FALSE(world().activeSelf(m.Levels[i])) << "level groups wait for the controller";
        EXPECT_EQ(world().at(m.Levels[i]).name(), "Level" + std::to_string(i + 1));
        expectLive(m.StartPoints[i], "start point");
    }
    for (size_t i = 0; i < 6; ++i) {
        expectLive(m.Buses[i], "bus");
        EXPECT_EQ(world().at(m.Buses[i]).name(), "Bus" + std::to_string(i + 1));
        EXPECT_FALSE(world().activeSelf(m.Buses[i]));
    }
    EXPECT_NE(get<UiText>(m.TimeText), nullptr);
    expectLive(m.PausePage, "pause page");
    expectLive(m.HelpPage, "help page");
    ObjectId drive = at("World/DriveCamera");
    ASSERT_NE(get<Camera>(drive), nullptr);
    // Zero is the base the other cameras are measured from: the park and flight cameras must stand
    // above it to take the view while they are on.
    EXPECT_EQ(priorityOf(drive), 0);
}

// Closed door positions, from the closing table of the boarding sequence.
struct Door {
    const char* bus;
    float x, z;
};
// Positions are local to the bus. The height is left out, so a door may be moved up or down
// without touching this table, but a change of x or z must be made here too.
constexpr Door kClosed[] = {{"Bus1", 1, 4.24f},     {"Bus2", 1.12f, 5.7f}, {"Bus3", 0.82f, 3.19f},
                            {"Bus4", 0.79f, 2.79f}, {"Bus5", 0.97f, 3.9f}, {"Bus6", 0.85f, 3.8f}};

TEST_F(MainGameSceneTest, EachBusIsADrivableBodyWithItsDoorCamerasAndRules) {
    // One pair per bus, wheelbase in metres and steering lock in degrees, kept until all six are
    // known because the rule on them compares buses with each other.
    std::vector<std::pair<float, float>> wheelbaseAndLock;
    for (const Door& d : kClosed) {
        SCOPED_TRACE(d.bus);
        ObjectId bus = at(std::string("World/Buses/") + d.bus);
        ASSERT_TRUE(world().valid(bus));
        EXPECT_EQ(world().at(bus).tag, "Player") << "the stop and the damage rules compare it";
        auto* body = get<Rigidbody>(bus);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->kind, BodyKind::Dynamic);
        EXPECT_GE(body->mass, 7500);
        EXPECT_LE(body->mass, 12500);
        EXPECT_NE(get<Collider>(bus), nullptr);
        auto* tuning = get<VehicleTuning>(bus);
        ASSERT_NE(tuning, nullptr);
        for (const char* part :
             {"WheelFL", "WheelFR", "WheelRL", "WheelRR", "TailLightLeft", "TailLightRight"})
            EXPECT_TRUE(world().childByName(bus, part)) << part;
        // The buses face -Z, so the rear axle has the larger z and rear minus front comes out
        // positive.
        float wheelbase = world().at(world().childByName(bus, "WheelRL")).localPosition().z -
                          world().at(world().childByName(bus, "WheelFL")).localPosition().z;
        wheelbaseAndLock.push_back({wheelbase, tuning->maxSteerDegrees});

        auto* action = get<ParkBtnAction>(bus);
        ASSERT_NE(action, nullptr);
        for (ObjectId ref : {action->ParkCamera, action->door, action->FlightCam, action->Flight,
                             action->flightRotation, action->FlightFinalPos})
            EXPECT_TRUE(world().valid(ref));
        EXPECT_EQ(world().at(action->door).parent(), bus) << "the door moves in the bus's own frame";
        Vec3 door = world().at(action->door).localPosition();
        EXPECT_NEAR(door.x, d.x, 1e-5f) << "the closing table's x";
        EXPECT_NEAR(door.z, d.z, 1e-5f) << "the closing table's z";
        EXPECT_EQ(world().at(action->ParkCamera).name(), "ParkCamera");
        EXPECT_EQ(world().at(action->ParkCamera).parent(), bus);
        EXPECT_GT(priorityOf(action->ParkCamera), 0) << "over the driving camera";
        EXPECT_GT(priorityOf(action->FlightCam), 0);
        // With its priority above the driving camera's, this one would take the view from the
        // start if it were left on.
        EXPECT_FALSE(world().activeSelf(action->FlightCam)) << "no aircraft view before the departure";

        auto* rules = get<CheckCollision>(bus);
        ASSERT_NE(rules, nullptr);
        auto* life = get<UiSlider>(rules->lifeSlider);
        ASSERT_NE(life, nullptr);
        EXPECT_EQ(life->minValue, 0);
        EXPECT_EQ(life->maxValue, 100);
    }
    // A longer bus turns wider: its wheels stand further apart and its lock is no greater.
    for (auto& a : wheelbaseAndLock)
        for (auto& b : wheelbaseAndLock)
            if (a.first > b.first + 0.5f) {
                // Each bus is compared with each other one, but wheelbases within half a metre
                // count as alike: 6.0 against 5.6 is passed over, 6.0 against 5.4 is checked.
                // Equal locks are accepted, since the longer wheelbase alone widens the turn.
                EXPECT_LE(a.second, b.second);
            }
}

// The walkers find their points by name among the active objects: with any level and any bus on, each
// name is there exactly once (the door points ride with the bus, the walk away from it is the stop's).
TEST_F(MainGameSceneTest, EveryWalkersPointIsFoundOnceWithAnyLevelAndBus) {
    LevelManager& m = manager();
    const char* names[] = {"Climbingpoint1",         "Climbinglookpoint2",     "Climbingpoint2",
                           "Climbingpoint3",         "Climbingdownlookpoint2", "Climbingdownpointlook3",
                           "Climbingdownpoint3",     "Climbingdownpointlook4", "Climbingdownpoint4",
                           "Climbingdownpoint5",     "Climbingdownpointlook6", "Climbingdownpoint6",
                           "Climbingdownpointlook7", "Climbingdownpoint7"};
    // All 120 pairs are tried, because some of the points belong to the bus and others to the
    // level, and a clash may show in one pairing only.
    for (ObjectId level : m.Levels)
        for (ObjectId bus : m.Buses) {
            SCOPED_TRACE(world().at(level).name() + " with " + world().at(bus).name());
            world().setActive(level, true);
            world().setActive(bus, true);
            for (const char* name : names) {
                size_t found = 0;
                world().forEach([&](ObjectId id, GameObject& o) {
                    // Adds 1 for an object that has the name and is active along with all its
                    // parents, so the copies under the other levels and buses do not count. A
                    // total of 0 means the point is missing; 2 means a lookup by name could land
                    // on either.
                    found += o.name() == name && world().activeInHierarchy(id);
                });
                EXPECT_EQ(found, 1u) << name;
            }
            ObjectId traveller = world().childByName(bus, "Traveller");
            ASSERT_NE(get<WalktoFlight>(traveller), nullptr) << "a passenger rides in to get off at the stop";
            EXPECT_NE(world().at(traveller).tag, "human") << "riding inside the bus, it is no pedestrian";
            // Both go off before the next pair; left on, their points would be counted again
            // beside the next bus's or level's and the total would be 2.
            world().setActive(level, false);
            world().setActive(bus, false);
        }
}

// What the stop, the walkers, the drop-off and the traffic of each level need.
TEST_F(MainGameSceneTest, EachLevelCarriesItsStopPassengersDropOffAndTraffic) {
    ObjectId parkButton = at("HUD/StopButtons/ParkButton"), dropButton = at("HUD/StopButtons/DropButton");
    ASSERT_NE(get<UiButton>(parkButton), nullptr);
    ASSERT_NE(get<UiButton>(dropButton), nullptr);
    ASSERT_NE(component<UiButton>(parkButton).op, nullptr);
    EXPECT_EQ(component<UiButton>(parkButton).op->name, "ParkBtn");
    EXPECT_EQ(component<UiButton>(dropButton).op->name, "DropBtn");
    size_t carsBefore = 0, walkersBefore = 0;
    // Starts at infinity so that the first level's bay passes whatever its length; from then on
    // each bay is held against the one before.
    float bayBefore = INFINITY;
    std::vector<size_t> carsOf;
    std::vector<float> lengths;
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        std::string g = "World/Levels/Level" + std::to_string(n) + "/";
        ObjectId stop = at(g + "ParkCollider");
        ASSERT_TRUE(get<Collider>(stop) && get<Collider>(stop)->trigger);
        ASSERT_NE(get<BusParkingCheck>(stop), nullptr);
        // The pick-up and the drop-off use the same component, and the button it refers to is what
        // tells them apart. Swapped references would offer the wrong button in each bay.
        EXPECT_EQ(component<BusParkingCheck>(stop).ParkButton, parkButton);
        for (const char* name : {"Start", "Complete-Parking_pickup", "Complete-Parking_drop"})
            EXPECT_TRUE(at(g + name)) << name;
        ObjectId drop = at(g + "Complete-Parking_drop/DropCollider");
        ASSERT_TRUE(get<Collider>(drop) && get<Collider>(drop)->trigger);
        ASSERT_NE(get<BusParkingCheck>(drop), nullptr);
        EXPECT_EQ(component<BusParkingCheck>(drop).ParkButton, dropButton);
        EXPECT_LT(world().worldPosition(drop).z, -210) << "on the airport apron";

        auto* first = get<WalktoBus>(at(g + "Passenger1"));
        auto* second = get<WalktoBus2>(at(g + "Passenger2"));
        ASSERT_TRUE(first && second);
        EXPECT_GT(first->walktofirstpoint, 0);
        EXPECT_GT(second->walktofirstpoint, 0);
        auto* clips = get<AnimationPlayer>(at(g + "Passenger1"));
        ASSERT_NE(clips, nullptr);
        EXPECT_NE(clips->find("walk"), nullptr);

        size_t cars = 0, walkers = 0;
        // Only direct children of the level group are looked at, so a car or pedestrian nested
        // deeper would go uncounted. Both kinds move by CarDriving; the tag decides which of the
        // two rules below applies.
        for (ObjectId c : world().at(at("World/Levels/Level" + std::to_string(n))).children()) {
            auto* drive = get<CarDriving>(c);
            if (!drive) continue;
            const GameObject& o = world().at(c);
            SCOPED_TRACE(o.name());
            EXPECT_TRUE(world().valid(drive->mt_endPoint) && world().valid(drive->mv_startPoint));
            EXPECT_GT(drive->mf_carSpeed, 0);
            float y = world().worldPosition(c).y;
            EXPECT_NEAR(world().worldPosition(drive->mt_endPoint).y, y, 0.5f) << "reachable at its height";
            // The two ends must lie apart, or there would be no way to shuttle along.
            EXPECT_GT(glm::distance(world().worldPosition(drive->mt_endPoint),
                                    world().worldPosition(drive->mv_startPoint)),
                      2.0f);
            if (o.tag == "aicar") {
                ++cars;
                ASSERT_NE(get<Rigidbody>(c), nullptr) << "the tag sits with the car's body";
                EXPECT_EQ(component<Rigidbody>(c).kind, BodyKind::Kinematic);
                // It shuttles on the centre line; its body keeps to the lane on its right either way.
                ObjectId body = world().childByName(c, "Car");
                ASSERT_NE(get<Collider>(body), nullptr);
                // The offset is in the car's own frame, so it changes sides as the car turns
                // round. On a centre line at x = 0, a car heading -Z has its body at x = 2.5, and
                // heading +Z at x = -2.5.
                EXPECT_EQ(world().at(body).localPosition(), Vec3(2.5f, 0, 0));
            } else {
                ASSERT_NE(get<Collider>(c), nullptr);
                EXPECT_EQ(o.tag, "human");
                EXPECT_TRUE(component<Collider>(c).trigger) << "a pedestrian is touched, not hit";
                ++walkers;
            }
        }
        // Level 1 needs at least 2 cars; after a level with 5, the next needs 5 or more. Equal
        // counts pass.
        EXPECT_GE(cars, std::max<size_t>(carsBefore, 2)) << "never less traffic than the level before";
        EXPECT_GE(walkers, std::max<size_t>(walkersBefore, 3)) << "nor fewer pedestrians";
        carsBefore = cars;
        walkersBefore = walkers;
        carsOf.push_back(cars);
        // The length is the collider's own size along z. Equal lengths pass, with a small
        // allowance for rounding.
        float bay = component<Collider>(stop).size.z;
        EXPECT_LE(bay, bayBefore + 1e-4f) << "stops grow tighter";
        bayBefore = bay;
        auto* sky = get<Environment>(at("World/Levels/Level" + std::to_string(n)));
        ASSERT_NE(sky, nullptr) << "each level has its time of day";
        EXPECT_GT(sky->priority, 0) << "over the scene's own sky";
        float length = 0;
        // Sums the straight legs between neighbouring points, in the order of the children, so
        // reordering them changes the length. A route with fewer than two points adds nothing, and
        // the gap between the end of one route and the start of the other is not counted.
        for (const char* route : {"RouteToStop", "RouteToDrop"}) {
            const auto& points = world().at(at(g + route)).children();
            for (size_t i = 1; i < points.size(); ++i)
                length +=
                    glm::distance(world().worldPosition(points[i - 1]), world().worldPosition(points[i]));
        }
        lengths.push_back(length);
    }
    // Harder toward the end: at least three times the first level's traffic, and longer drives.
    ASSERT_EQ(carsOf.size(), 20u);
    EXPECT_GE(carsOf.back(), 3 * carsOf.front());
    // Averages levels from up to but not including to, counted from 0: (0, 5) is levels 1 to 5 and
    // (15, 20) is levels 16 to 20. If the first five average 400 m, the last five must average
    // more than 600 m. Groups are compared so that a single short level late on is allowed.
    auto mean = [&](size_t from, size_t to) {
        float sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += lengths[i];
        return sum / float(to - from);
    };
    EXPECT_GT(mean(15, 20), 1.5f * mean(0, 5));
}

// The names the scripts look up must each name one object once a level and its bus are on.
TEST_F(MainGameSceneTest, NamesFoundAtRunTimeAreUniqueInEveryLevel) {
    const char* looked[] = {"ParkButton",
                            "ParkCollider",
                            "DropButton",
                            "DropCollider",
                            "Complete-Parking_pickup",
                            "Complete-Parking_drop",
                            "ParkCamera",
                            "Levels",
                            "Climbingpoint1",
                            "Climbinglookpoint2",
                            "Climbingpoint2",
                            "Climbingpoint3",
                            "Climbingdownlookpoint2",
                            "Climbingdownpoint3",
                            "Climbingdownpoint7"};
    for (int n = 1; n <= 20; ++n) {
        ObjectId level = at("World/Levels/Level" + std::to_string(n));
        // Each level gets one bus in rotation: level 1 takes Bus2, level 6 takes Bus1, level 20
        // takes Bus3. Over the twenty levels every bus has its turn at least three times.
        std::string busPath = "World/Buses/Bus" + std::to_string(n % 6 + 1);
        ObjectId bus = at(busPath);
        world().setActive(level, true);
        world().setActive(bus, true);
        // The buttons and the park camera are switched on by hand so that the count of active
        // names includes them. The buttons may stay on between levels, as the HUD is shared and
        // they add no second copy.
        world().setActive(at("HUD/StopButtons/ParkButton"), true);
        world().setActive(at("HUD/StopButtons/DropButton"), true);
        world().setActive(at(busPath + "/ParkCamera"), true);
        // Taken anew for each level, after all the switching, since it reflects only what is
        // active at this moment.
        auto names = activeNames();
        for (const char* name : looked)
            EXPECT_EQ(names[name], 1) << name << " in level " << n;
        world().setActive(level, false);
        // Switching the bus off also takes its park camera out of the count, though the camera's
        // own switch stays on; otherwise the next level would find two.
        world().setActive(bus, false);
    }
}

} // namespace
} // namespace sky::test
