#include <sstream>

#include "SceneFixture.h"
#include "engine/core/Visuals.h"
#include "engine/physics/PhysicsComponents.h"
#include "scripts/gameplay/BayFit.h"

namespace sky::test {
namespace {

// The park button through the real levels and buses: it shows only for a bus that stands straight and
// whole inside the bay; the HUD says what is wrong meanwhile, and the bay's outline turns green.
struct ParkingTest : SceneFixture {
    struct Bay {
        Vec3 centre;
        float yaw;  // degrees, as the console's place takes it
        float half; // metres along: the judged box's
        float busHalf;
        float halfWidth, busHalfWidth;
    };
    Bay bay(const std::string& bus) {
        ObjectId trigger = world().find("ParkCollider");
        Vec3 at = world().worldPosition(trigger);
        float yaw = yawPitchRollFromQuat(world().worldRotation(trigger)).x;
        const Collider* box = get<Collider>(trigger);
        const Collider* busBox = get<Collider>(world().find(bus));
        return {Vec3(at.x, 0, at.z), yaw, box->size.z / 2, busBox->size.z / 2, box->size.x / 2,
                busBox->size.x / 2};
    }
    // Places the bus `along` metres ahead of the bay's centre and `across` to its right, turned `turn`.
    void placeInBay(const std::string& bus, const Bay& b, float along, float across, float turn) {
        Quat q = quatFromYawPitchRoll(Vec3(b.yaw, 0, 0));
        Vec3 p = b.centre + q * Vec3(across, 0, -along);
        std::ostringstream cmd;
        cmd << "place " << bus << " " << p.x << " " << p.y << " " << p.z << " " << b.yaw + turn;
        ASSERT_EQ(run(cmd.str()), "ok");
    }
    bool parkShown() { return run("active ParkButton") == "yes"; }
    std::string hint() { return run("active ParkHintBox") == "yes" ? run("text ParkHintText") : ""; }
    Vec3 outline() {
        return get<MeshRenderer>(world().childByName(world().find("Complete-Parking_pickup"), "EdgeFront"))
            ->material.color;
    }
};

TEST_F(ParkingTest, TheButtonShowsOnlyForABusParkedInTheBay) {
    struct Placement {
        const char* what;
        float along, across, turn; // along and across in metres, turn in degrees
        const char* hint;          // "" when parked
    };
    // Tail out: the rear a metre past the bay's end. Across: half a bus width over the kerb line. Turned:
    // 30 degrees about the bay's centre, or facing back the way it came.
    auto tailOut = [](const Bay& b) { return -(b.half + 1 - b.busHalf); };
    // On the line: the bus's side a few centimetres over the outline, within the margin a player gets.
    auto onTheLine = [](const Bay& b) { return b.halfWidth - b.busHalfWidth + bayfit::kMargin - 0.1f; };
    for (int level : {1, 10, 20})
        for (int n = 1; n <= 6; ++n) {
            std::string bus = "Bus" + std::to_string(n);
            SCOPED_TRACE("level " + std::to_string(level) + ", " + bus);
            play(level, n);
            ASSERT_EQ(run("active " + bus), "yes");
            Bay b = bay(bus);
            for (Placement p :
                 {Placement{"inside", 0, 0, 0, ""},
                  Placement{"tail out", tailOut(b), 0, 0, "Stop inside the bay"},
                  Placement{"over the line", 0, -1.8f, 0, "Stop inside the bay"},
                  Placement{"across", 0, 0, 90, "Straighten up"},
                  Placement{"turned 30 degrees", 0, 0, 30, "Straighten up"},
                  Placement{"facing back", 0, 0, 180, "Face the other way"},
                  Placement{"inside again", 0.3f, -0.2f, 2, ""},
                  Placement{"on the line", 0, onTheLine(b), 0, ""},
                  Placement{"just over the line", 0, onTheLine(b) + 0.25f, 0, "Stop inside the bay"}}) {
                SCOPED_TRACE(p.what);
                placeInBay(bus, b, p.along, p.across, p.turn);
                frames(20);
                EXPECT_EQ(parkShown(), !*p.hint);
                EXPECT_EQ(hint(), p.hint);
                Vec3 c = outline();
                if (*p.hint)
                    EXPECT_EQ(c, Vec3(1)) << "white while the bus is not in the bay";
                else
                    EXPECT_GT(c.g, c.r + 0.3f) << "green once it is";
            }
            ASSERT_EQ(run("place " + bus + " 0 0 300 0"), "ok"); // far from every stop
            frames(20);
            EXPECT_FALSE(parkShown());
            EXPECT_EQ(hint(), "") << "no hint away from the stop";
        }
}

// The pick-up bay is made for the bus the level brings on: a late level's tight bay is lengthened to what
// the bus needs, an early level's long one stays, and the outline drawn is the very box that is judged.
TEST_F(ParkingTest, TheBayFitsEveryBusAndItsOutlineIsWhatIsJudged) {
    struct Level {
        int number;
        float length; // the level's own bay, metres
    };
    for (Level level : {Level{1, 15.0f}, Level{20, 9.0f}})
        for (int n = 1; n <= 6; ++n) {
            std::string bus = "Bus" + std::to_string(n);
            SCOPED_TRACE("level " + std::to_string(level.number) + ", " + bus);
            play(level.number, n);
            ObjectId trigger = world().find("ParkCollider");
            const Collider* judged = get<Collider>(trigger);
            float busLen = get<Collider>(world().find(bus))->size.z;
            EXPECT_FLOAT_EQ(judged->size.z, std::max(level.length, busLen + bayfit::kSlack));
            EXPECT_GE(judged->size.z, busLen + bayfit::kSlack) << "the bus fits with room to spare";
            EXPECT_EQ(run("log").find("error"), std::string::npos) << "fitted while the level was off";
            // The outline's extent in the bay's own frame, from every drawn piece's corners.
            Transform bayAt = world().worldTransform(trigger);
            Vec2 lo(1e9f), hi(-1e9f);
            for (const char* piece : {"Fill", "EdgeA", "EdgeB", "EdgeFront", "EdgeBack"}) {
                ObjectId id = world().childByName(world().find("Complete-Parking_pickup"), piece);
                const MeshRenderer* m = get<MeshRenderer>(id);
                Transform t = world().worldTransform(id);
                for (float sx : {-0.5f, 0.5f})
                    for (float sz : {-0.5f, 0.5f}) {
                        Vec3 corner = t.position + t.rotation * (m->offset + Vec3(sx, 0, sz) * m->size);
                        Vec3 local = glm::inverse(bayAt.rotation) * (corner - bayAt.position);
                        lo = glm::min(lo, Vec2(local.x, local.z));
                        hi = glm::max(hi, Vec2(local.x, local.z));
                    }
            }
            Vec2 half = Vec2(judged->size.x, judged->size.z) / 2.0f;
            EXPECT_NEAR(hi.y - lo.y, judged->size.z, 1e-3f) << "drawn as long as judged";
            EXPECT_NEAR(hi.x - lo.x, judged->size.x, 1e-3f) << "and as wide";
            EXPECT_NEAR(lo.x, -half.x, 1e-3f);
            EXPECT_NEAR(lo.y, -half.y, 1e-3f);
            // Up against the front line of the bay as drawn, the bus is parked.
            Bay b = bay(bus);
            placeInBay(bus, b, b.half - b.busHalf - 0.1f, 0, 0);
            frames(20);
            EXPECT_TRUE(parkShown()) << "parked up at the bay's front end";
        }
}

// A bus rolling through the bay at 10 km/h is told to slow down and gets no button.
TEST_F(ParkingTest, ARollingBusIsToldToSlowDown) {
    for (int n : {1, 2, 4}) {
        std::string bus = "Bus" + std::to_string(n);
        SCOPED_TRACE(bus);
        play(1, n);
        Bay b = bay(bus);
        placeInBay(bus, b, -b.half - 30, 0, 0);
        frames(30);
        ASSERT_EQ(run("drive 0.6 0 0"), "ok");
        for (int i = 0; i < 1200 && std::stof(run("speed " + bus)) < 10; ++i)
            frames(1);
        ASSERT_EQ(run("drive 0.12 0 0"), "ok"); // about holds 10 km/h
        bool seen = false;
        for (int i = 0; i < 1200; ++i) {
            frames(1);
            Vec3 at = world().worldPosition(world().find(bus));
            float ahead = glm::dot(at - b.centre, quatFromYawPitchRoll(Vec3(b.yaw, 0, 0)) * Vec3(0, 0, -1));
            if (std::abs(ahead) > 0.3f) continue;
            seen = true;
            EXPECT_GT(std::stof(run("speed " + bus)), 7);
            EXPECT_FALSE(parkShown());
            EXPECT_EQ(hint(), "Slow down");
            break;
        }
        ASSERT_TRUE(seen) << "the bus came through the bay";
    }
}

} // namespace
} // namespace sky::test
