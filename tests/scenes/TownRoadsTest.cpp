#include <cmath>
#include <map>
#include <sstream>

#include "SceneFixture.h"
#include "engine/core/Controls.h"
#include "engine/core/Visuals.h"
#include "scripts/gameplay/Traffic.h"

namespace sky::test {
namespace {

// The town as it is drawn and as its colliders stand, read from the shipped scene: where its asphalt
// lies, where its lanes run, and what a ray from a lane meets.
struct TownRoadsTest : SceneFixture {
    struct Piece {
        Mat4 toLocal;
        Vec3 offset, size;
        bool disc;
    };
    std::vector<Piece> asphalt;
    ObjectId town;

    void SetUp() override {
        SceneFixture::SetUp();
        play(1, 1);
        town = at("World/Town");
        ASSERT_TRUE(world().valid(town));
        eachActive(town, [&](ObjectId id) {
            auto* mesh = get<MeshRenderer>(id);
            if (!mesh || glm::distance(mesh->material.color, kAsphalt) > 0.01f) return;
            if (mesh->shape != Shape::Box && mesh->shape != Shape::Cylinder) return;
            asphalt.push_back({glm::inverse(world().worldMatrix(id)), mesh->offset, mesh->size,
                               mesh->shape == Shape::Cylinder});
        });
        ASSERT_GT(asphalt.size(), 50u);
    }
    static constexpr Vec3 kAsphalt{0x4a / 255.0f, 0x4f / 255.0f, 0x57 / 255.0f};

    bool onAsphalt(Vec3 p) const {
        for (const Piece& a : asphalt) {
            Vec3 l = Vec3(a.toLocal * Vec4(p, 1)) - a.offset;
            if (a.disc ? std::hypot(l.x, l.z) <= a.size.x / 2 + 0.01f
                       : std::abs(l.x) <= a.size.x / 2 + 0.01f && std::abs(l.z) <= a.size.z / 2 + 0.01f)
                return true;
        }
        return false;
    }
    Vec3 worldPoint(ObjectId id, Vec3 local) { return Vec3(world().worldMatrix(id) * Vec4(local, 1)); }
    // The town's pieces of one kind, told by a child that only that prefab has.
    std::vector<ObjectId> piecesWith(const char* child) {
        std::vector<ObjectId> out;
        for (ObjectId c : world().at(town).children())
            if (world().activeInHierarchy(c) && world().childByName(c, child)) out.push_back(c);
        return out;
    }
    std::vector<ObjectId> streets() { return piecesWith("PavementL"); }
    // Where streets meet: inside a junction's square or a roundabout's ring.
    bool atMeeting(Vec3 p) {
        for (ObjectId j : piecesWith("ArmN")) {
            Vec3 c = world().worldPosition(j);
            if (std::abs(p.x - c.x) < 5 && std::abs(p.z - c.z) < 5) return true;
        }
        for (ObjectId r : piecesWith("Ring")) {
            Vec3 c = world().worldPosition(r);
            if (std::hypot(p.x - c.x, p.z - c.z) < 24) return true;
        }
        return false;
    }
    // The objects of level `n` that come on with its group, whether the group is on or not.
    void eachInLevel(int n, const std::function<void(ObjectId)>& fn) {
        ObjectId group = level(n);
        ASSERT_TRUE(world().valid(group)) << "Level" << n;
        for (ObjectId c : world().at(group).children())
            eachOn(c, fn);
    }
    void eachOn(ObjectId id, const std::function<void(ObjectId)>& fn) {
        if (!world().activeSelf(id)) return;
        fn(id);
        for (ObjectId c : world().at(id).children())
            eachOn(c, fn);
    }
    ObjectId level(int n) { return at("World/Levels/Level" + std::to_string(n)); }
};

std::string str(Vec3 p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return s.str();
}

// From each end of every street's asphalt to the junction or the roundabout it meets, the road is asphalt
// all across: no strip of grass where they join, and no street that ends in nothing.
TEST_F(TownRoadsTest, EveryStreetRunsOnAsphaltIntoItsJunctionOrRoundabout) {
    auto all = streets();
    ASSERT_GT(all.size(), 20u);
    for (ObjectId s : all) {
        ObjectId road = world().childByName(s, "Asphalt");
        auto& mesh = component<MeshRenderer>(road);
        for (float end : {-1.0f, 1.0f}) {
            SCOPED_TRACE(world().path(s) + (end < 0 ? " north or west end" : " south or east end"));
            float tip = mesh.offset.z + end * mesh.size.z / 2;
            for (float across : {-4.8f, -2.5f, 0.0f, 2.5f, 4.8f}) {
                bool met = false;
                for (float out = 0.1f; out <= 12 && !met; out += 0.25f) {
                    Vec3 p = worldPoint(road, Vec3(across, 0, tip + end * out));
                    met = atMeeting(p);
                    if (!met && !onAsphalt(p)) {
                        ADD_FAILURE() << "grass at " << str(p) << ", " << out << " m past the street's end";
                        break;
                    }
                }
                EXPECT_TRUE(met) << across << " m across: no junction within 12 m of the end";
            }
        }
    }
}

// Every stripe of every zebra crossing, the town's own and each level's, lies wholly on asphalt.
TEST_F(TownRoadsTest, EveryZebraStripeLiesOnAsphalt) {
    int stripes = 0;
    auto check = [&](ObjectId id) {
        std::string name = world().at(id).name();
        ObjectId parent = world().at(id).parent();
        bool crossing = parent && world().at(parent).name().ends_with("Crossing");
        auto* mesh = get<MeshRenderer>(id);
        if (!mesh || !(name.starts_with("Zebra") || crossing)) return;
        ++stripes;
        for (float sx : {-0.5f, 0.5f})
            for (float sz : {-0.5f, 0.5f}) {
                Vec3 corner = worldPoint(id, mesh->offset + Vec3(sx * mesh->size.x, 0, sz * mesh->size.z));
                EXPECT_TRUE(onAsphalt(corner))
                    << world().path(id) << " has a corner off the road at " << str(corner);
            }
    };
    eachActive(town, check);
    for (int n = 1; n <= 20; ++n)
        eachInLevel(n, check);
    EXPECT_GT(stripes, 200);
}

// Where a traffic car turns about, at either end of its line, no one on the road sees it: every sight
// line from a lane of the town within 150 m, at a driver's eye and a camera's height, to where the car
// stands in either lane as it turns meets a collider first (a garage's walls, roof and curtain).
TEST_F(TownRoadsTest, EveryTrafficLineTurnsWhereNoLaneSeesIt) {
    PhysicsQuery* rays = game->engine().service<PhysicsQuery>();
    ASSERT_NE(rays, nullptr);
    // Only the town: the bus and the level's own movers would hide the ends by chance.
    world().setActive(level(1), false);
    world().setActive(at("World/Buses"), false);
    frames(1);

    std::vector<Vec3> lanes; // lane points at road level
    for (ObjectId s : streets()) {
        ObjectId road = world().childByName(s, "Asphalt");
        auto& mesh = component<MeshRenderer>(road);
        for (float z = -mesh.size.z / 2; z <= mesh.size.z / 2; z += 3)
            for (float x : {-2.5f, 2.5f})
                lanes.push_back(worldPoint(road, Vec3(x, 0, mesh.offset.z + z)));
    }
    for (ObjectId j : piecesWith("ArmN"))
        for (float a : {-7.0f, -2.5f, 2.5f, 7.0f})
            for (float b : {-2.5f, 2.5f})
                for (Vec3 p :
                     {world().worldPosition(j) + Vec3(a, 0, b), world().worldPosition(j) + Vec3(b, 0, a)})
                    if (onAsphalt(p)) lanes.push_back(p); // the square and the arms that lead somewhere
    for (ObjectId r : piecesWith("Ring"))
        for (int deg = 0; deg < 360; deg += 10)
            lanes.push_back(world().worldPosition(r) + 20.0f * Vec3(std::cos(glm::radians(float(deg))), 0,
                                                                    std::sin(glm::radians(float(deg)))));

    // The first lane point that sees the car at `end`, arriving along `along`, or an empty string.
    auto seenFrom = [&](Vec3 end, Vec3 along) -> std::string {
        Vec3 right(-along.z, 0, along.x);
        for (Vec3 p : lanes) {
            if (std::hypot(p.x - end.x, p.z - end.z) > 150) continue;
            for (float eye : {1.2f, 3.0f, 6.0f})
                for (float side : {-2.5f, 2.5f})
                    for (float a : {-CarDriving::kHalfLength, 0.0f, CarDriving::kHalfLength})
                        for (float h : {0.8f, 1.5f}) {
                            Vec3 from = p + Vec3(0, eye, 0),
                                 car = end + side * right + a * along + Vec3(0, h, 0);
                            RayHit hit = rays->raycast(from, car, {});
                            if (!hit.hit || hit.distance > glm::distance(from, car) - 0.2f)
                                return "seen from " + str(from) + " at " + str(car);
                        }
        }
        return {};
    };
    std::map<std::tuple<int, int, int, int>, std::string> looked; // ends many lines share, looked at once
    int ends = 0;
    for (int n = 1; n <= 20; ++n)
        eachInLevel(n, [&](ObjectId id) {
            auto* drive = get<CarDriving>(id);
            if (!drive || world().at(id).tag != "aicar") return;
            Vec3 a = world().worldPosition(drive->mv_startPoint),
                 b = world().worldPosition(drive->mt_endPoint);
            Vec3 along = glm::normalize(Vec3(b.x - a.x, 0, b.z - a.z));
            for (auto [end, dir] : {std::pair{b, along}, std::pair{a, -along}}) {
                auto key = std::tuple{int(std::round(end.x)), int(std::round(end.z)), int(std::round(dir.x)),
                                      int(std::round(dir.z))};
                auto it = looked.find(key);
                if (it == looked.end()) it = looked.emplace(key, seenFrom(end, dir)).first;
                ++ends;
                EXPECT_EQ(it->second, "") << "Level" << n << "/" << world().at(id).name() << " turns at "
                                          << str(end) << " in plain sight";
            }
        });
    EXPECT_GT(ends, 100);
}

} // namespace
} // namespace sky::test
