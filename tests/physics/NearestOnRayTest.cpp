#include "engine/physics/NearestOnRay.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <random>
#include <vector>

namespace sky::test {
namespace {

const btVector3 kBall(-8, 0, 0); // the sphere's middle; its radius is 1.5

struct Everything : RayFilter {
    bool accepts(const btCollisionObject&) const override { return true; }
};

// A small world of a turned box, a turned compound of two boxes and a sphere.
struct RayWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    struct Box {
        const btCollisionObject* object;
        btTransform at;
        btVector3 half;
    };
    std::vector<Box> boxes; // every box as it stands in the world

    RayWorld() {
        btTransform turned(btQuaternion(btVector3(1, 1, 0).normalized(), 0.6f), btVector3(0, 0, 0));
        add(std::make_unique<btBoxShape>(btVector3(2, 1, 3)), turned);
        boxes.push_back({objects.back().get(), turned, btVector3(2, 1, 3)});
        auto compound = std::make_unique<btCompoundShape>();
        btTransform compoundAt(btQuaternion(btVector3(0, 0, 1), 0.2f), btVector3(8, 0, 0));
        const btTransform children[] = {
            btTransform(btQuaternion::getIdentity(), btVector3(-1, 0, 0)),
            btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(1.5f, 0, 0))};
        const btVector3 halves[] = {btVector3(1, 1, 1), btVector3(0.5f, 2, 0.5f)};
        for (int i = 0; i < 2; ++i) {
            shapes.push_back(std::make_unique<btBoxShape>(halves[i]));
            compound->addChildShape(children[i], shapes.back().get());
        }
        add(std::move(compound), compoundAt);
        for (int i = 0; i < 2; ++i)
            boxes.push_back({objects.back().get(), compoundAt * children[i], halves[i]});
        add(std::make_unique<btSphereShape>(1.5f), btTransform(btQuaternion::getIdentity(), kBall));
        world.updateAabbs();
    }
    void add(std::unique_ptr<btCollisionShape> shape, const btTransform& at) {
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(shape.get());
        objects.back()->setWorldTransform(at);
        world.addCollisionObject(objects.back().get());
        shapes.push_back(std::move(shape));
    }
    // The box a point stands in, if any.
    const Box* boxAt(const btVector3& point) const {
        for (const Box& b : boxes) {
            btVector3 p = b.at.invXform(point);
            if (std::abs(p.x()) <= b.half.x() && std::abs(p.y()) <= b.half.y() &&
                std::abs(p.z()) <= b.half.z())
                return &b;
        }
        return nullptr;
    }
};

// Rays from all round at the boxes, from outside, against a walk along each ray in millimetre steps:
// the first box a point of the ray stands in is the one met, there, on a side that faces the ray. (Bullet's
// own iterations are no measure: they can meet a box half a metre beside the ray.) The sphere goes
// through Bullet's own test.
TEST(NearestOnRay, MeetsTheFirstBoxOnTheRayWhereItEnters) {
    RayWorld w;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-12, 12);
    int met = 0;
    for (int i = 0; i < 300; ++i) {
        btVector3 from(spread(random), spread(random) * 0.4f, spread(random) * 0.4f);
        btVector3 to(spread(random), spread(random) * 0.4f, spread(random) * 0.4f);
        if (w.boxAt(from) || (from - kBall).length() < 1.6f || (to - kBall).length() < 1.6f ||
            (to - from).cross(kBall - from).length() / (to - from).length() < 1.6f)
            continue; // from inside a box, or near the ball
        SCOPED_TRACE(testing::Message() << "ray " << i);
        float length = float((to - from).length());
        int steps = int(length / 0.001f) + 1;
        const RayWorld::Box* first = nullptr;
        float entered = 1;
        for (int k = 0; k <= steps && !first; ++k)
            if ((first = w.boxAt(from.lerp(to, float(k) / float(steps))))) entered = float(k) / float(steps);
        RayMeeting ours = nearestOnRay(w.world, from, to, Everything(), false);
        ASSERT_EQ(ours.object, first ? first->object : nullptr);
        if (!first) continue;
        ++met;
        EXPECT_NEAR(ours.fraction * length, entered * length, 0.002f);
        EXPECT_NEAR((ours.point - from.lerp(to, entered)).length(), 0, 0.002f);
        btVector3 side = first->at.getBasis().transpose() * ours.normal;
        EXPECT_NEAR(side.length(), 1, 1e-4f);
        EXPECT_NEAR(std::max({std::abs(side.x()), std::abs(side.y()), std::abs(side.z())}), 1, 1e-4f)
            << "a face of the box";
        EXPECT_LT(ours.normal.dot(to - from), 0) << "facing back at the ray";
        EXPECT_EQ(nearestOnRay(w.world, from, to, Everything(), true).fraction, ours.fraction)
            << "from outside, both ways meet the same";
    }
    EXPECT_GT(met, 30) << "many rays should meet a box";
    // The ball, as Bullet meets it.
    RayMeeting ball = nearestOnRay(w.world, btVector3(-8, 5, 0), btVector3(-8, -5, 0), Everything(), false);
    ASSERT_EQ(ball.object, w.objects.back().get());
    EXPECT_NEAR(ball.fraction, 0.35f, 1e-3f);
    EXPECT_NEAR(ball.normal.y(), 1, 1e-3f);
}

// A ray that starts in a box meets it at once, on the side nearest its start, or looks out of it.
TEST(NearestOnRay, FromInsideABoxMeetsItAtOnceOrLooksOut) {
    RayWorld w;
    w.add(std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20)),
          btTransform(btQuaternion::getIdentity(), btVector3(0, -10, 0)));
    w.world.updateAabbs();
    struct Case {
        const char* what;
        btVector3 from, to;
        bool fromInside;
        float fraction; // below 0: nothing met
        btVector3 normal;
    };
    const Case cases[] = {
        {"from above", {0, -9, 0}, {0, -11, 0}, false, 0.25f, {0, 1, 0}},
        {"from above, pressed in", {0, -9, 0}, {0, -11, 0}, true, 0.25f, {0, 1, 0}},
        {"from just under the top, pressed in", {0, -9.6f, 0}, {0, -11, 0}, true, 0, {0, 1, 0}},
        {"from just under the top, looking out", {0, -9.6f, 0}, {0, -11, 0}, false, -1, {}},
        {"from near the bottom, pressed in", {19, -10.4f, 3}, {19, -9, 3}, true, 0, {0, -1, 0}},
        {"from beside it, going away", {0, -9, 0}, {0, -8, 0}, true, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RayMeeting m = nearestOnRay(w.world, c.from, c.to, Everything(), c.fromInside);
        if (c.fraction < 0) {
            EXPECT_EQ(m.object, nullptr);
            continue;
        }
        ASSERT_EQ(m.object, w.objects.back().get());
        EXPECT_NEAR(m.fraction, c.fraction, 1e-5f);
        EXPECT_NEAR((m.point - c.from.lerp(c.to, c.fraction)).length(), 0, 1e-4f);
        EXPECT_NEAR(m.normal.dot(c.normal), 1, 1e-5f);
    }
}

} // namespace
} // namespace sky::test
