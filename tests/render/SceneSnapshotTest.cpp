#include <gtest/gtest.h>

#include "SceneBuilders.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/SceneSnapshot.h"

namespace sky::test {
namespace {

ObjectId addCamera(World& w, ObjectId parent, int priority, Vec3 at = Vec3(0), bool active = true) {
    ObjectId id = w.create("Camera", parent);
    w.setLocalPosition(id, at);
    auto c = std::make_unique<Camera>();
    c->priority = priority;
    w.attach(id, std::move(c));
    w.setActive(id, active);
    return id;
}

struct CameraCase {
    const char* name;
    std::vector<int> priorities;
    std::vector<int> activationOrder; // indices, first activated first
    int expected;
};
void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraChoice : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraChoice, HighestPriorityThenLastActivated) {
    const CameraCase& c = GetParam();
    World w;
    ObjectId root = w.create("Root");
    std::vector<ObjectId> cams;
    for (int p : c.priorities)
        cams.push_back(addCamera(w, root, p, Vec3(0), false));
    w.commit(root);
    for (int i : c.activationOrder)
        w.setActive(cams[i], true);
    EXPECT_EQ(pickCamera(w), cams[c.expected]);
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraChoice,
                         ::testing::Values(CameraCase{"higherPriorityWins", {0, 5, 1}, {0, 1, 2}, 1},
                                           CameraCase{"higherPriorityWinsEvenIfEarlier", {3, 0}, {0, 1}, 0},
                                           CameraCase{"tieGoesToLastActivated", {2, 2, 2}, {2, 0, 1}, 1},
                                           CameraCase{"reactivatedCameraTakesOver", {0, 0}, {1, 0}, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CameraChoice, InactiveCamerasAndSubtreesDoNotCount) {
    World w;
    ObjectId root = w.create("Root");
    ObjectId hidden = w.create("Hidden", root);
    w.setActive(hidden, false);
    addCamera(w, hidden, 10);
    ObjectId shown = addCamera(w, root, 0);
    w.commit(root);
    EXPECT_EQ(pickCamera(w), shown);
    w.setActive(shown, false);
    EXPECT_FALSE(pickCamera(w));
    w.setActive(hidden, true);
    EXPECT_NE(pickCamera(w), shown);
    EXPECT_TRUE(pickCamera(w));
}

TEST(SceneSnapshot, TakesTheFirstActiveEnvironmentOrDefaults) {
    World w;
    ObjectId root = w.create("Root");
    auto addEnv = [&](float fogStart, bool active) {
        ObjectId id = w.create("Env", root);
        auto e = std::make_unique<Environment>();
        e->fogStart = fogStart;
        w.attach(id, std::move(e));
        w.setActive(id, active);
        return id;
    };
    ObjectId off = addEnv(11, false);
    addEnv(22, true);
    addEnv(33, true);
    w.commit(root);
    SceneSnapshot s;
    collectScene(w, 1, s);
    EXPECT_EQ(s.environment.fogStart, 22);
    w.setActive(off, true);
    collectScene(w, 1, s);
    EXPECT_EQ(s.environment.fogStart, 11);
    w.setActive(root, false);
    collectScene(w, 1, s);
    EXPECT_EQ(s.environment.fogStart, Environment{}.fogStart);
}

TEST(SceneSnapshot, PlacesChildMeshesWithTheirParentsAndOffset) {
    World w;
    ObjectId root = addObject(w, {}, "Bus", Vec3(10, 0, 0), Vec3(90, 0, 0));
    w.setLocalScale(root, Vec3(2));
    MeshRenderer m = mesh(Shape::Box, Vec3(1, 2, 3), Vec3(1, 0, 0));
    m.offset = Vec3(0, 0.5f, 0);
    addMesh(w, root, "Seat", Vec3(0, 0, -1), m); // forward of the bus; the bus faces -X after its turn
    ObjectId off = addMesh(w, root, "Off", Vec3(0), m);
    w.setActive(off, false);
    w.commit(root);
    SceneSnapshot s;
    collectScene(w, 1, s);
    ASSERT_EQ(s.items.size(), 1u) << "inactive meshes are left out";
    const SceneItem& it = s.items[0];
    EXPECT_NEAR(glm::distance(it.center, Vec3(8, 1, 0)), 0, 1e-4f);
    EXPECT_NEAR(it.radius, 0.5f * glm::length(Vec3(1, 2, 3)) * 2, 1e-4f) << "bounds follow the scale";
    EXPECT_EQ(Vec3(it.instance.sizeRadius), Vec3(1, 2, 3)) << "the mesh size travels apart from the matrix";
}

TEST(SceneSnapshot, BlendedMeshesCastNoShadowAndRespectTheFlag) {
    World w;
    ObjectId root = w.create("Root");
    MeshRenderer solid = mesh(Shape::Box, Vec3(1), Vec3(1));
    MeshRenderer glass = solid;
    glass.material.opacity = 0.4f;
    MeshRenderer noShadow = solid;
    noShadow.castShadow = false;
    addMesh(w, root, "Solid", Vec3(0), solid);
    addMesh(w, root, "Glass", Vec3(0), glass);
    addMesh(w, root, "NoShadow", Vec3(0), noShadow);
    w.commit(root);
    SceneSnapshot s;
    collectScene(w, 1, s);
    ASSERT_EQ(s.items.size(), 3u);
    EXPECT_TRUE(s.items[0].caster && !s.items[0].blended);
    EXPECT_TRUE(!s.items[1].caster && s.items[1].blended);
    EXPECT_EQ(s.items[1].instance.color.a, 0.4f);
    EXPECT_FALSE(s.items[2].caster);
}

// A camera at the origin looking down -Z, and meshes placed around it.
struct PlanFixture : ::testing::Test {
    World w;
    ObjectId root = w.create("Root");
    SceneSnapshot scene;
    DrawPlan plan;
    DrawPlanner planner;
    void SetUp() override { addCamera(w, root, 0); }
    void add(Shape shape, Vec3 at, float opacity = 1) {
        MeshRenderer m = mesh(shape, Vec3(1), Vec3(1));
        m.material.opacity = opacity;
        addMesh(w, root, "M", at, m);
    }
    std::vector<float> depths(const DrawRange& r) const {
        std::vector<float> out;
        for (int i = r.first; i < r.first + r.count; ++i)
            out.push_back(-plan.instances[i].model[3].z);
        return out;
    }
};

TEST_F(PlanFixture, CullsWhatTheCameraCannotSeeAndSortsEachPass) {
    add(Shape::Box, {0, 0, -20});
    add(Shape::Box, {0, 0, -5});
    add(Shape::Box, {0, 0, 10});   // behind the camera
    add(Shape::Box, {300, 0, -5}); // far off to the side
    add(Shape::Sphere, {0, 0, -12});
    add(Shape::Box, {0, 0, -8}, 0.5f);
    add(Shape::Box, {0, 0, -30}, 0.5f);
    w.commit(root);
    collectScene(w, 1, scene);
    planner.plan(scene, nullptr, plan);
    EXPECT_EQ(depths(plan.opaque[int(Shape::Box)]), (std::vector<float>{5, 20})) << "opaque near to far";
    EXPECT_EQ(plan.opaque[int(Shape::Sphere)].count, 1);
    EXPECT_EQ(depths(plan.blended[int(Shape::Box)]), (std::vector<float>{30, 8})) << "blended far to near";
    for (auto& r : plan.shadow)
        EXPECT_EQ(r[int(Shape::Box)].count, 0) << "no shadow pass was asked for";
}

TEST_F(PlanFixture, ShadowPassesTakeCastersOutsideTheViewButNotNonCasters) {
    add(Shape::Box, {0, 0, -5});
    add(Shape::Box, {10, 0, -10}); // out of the view, yet its shadow can fall into it
    MeshRenderer m = mesh(Shape::Cylinder, Vec3(1), Vec3(1));
    m.castShadow = false;
    addMesh(w, root, "NoCast", Vec3(0, 0, -5), m);
    w.commit(root);
    collectScene(w, 1, scene);
    ShadowSetup shadows = fitShadowCascades(scene.camera, Vec3(0, -1, 0.2f), 1024);
    planner.plan(scene, &shadows, plan);
    EXPECT_EQ(plan.opaque[int(Shape::Box)].count, 1);
    EXPECT_EQ(plan.shadow[0][int(Shape::Box)].count, 2);
    EXPECT_EQ(plan.shadow[0][int(Shape::Cylinder)].count, 0);
    EXPECT_EQ(plan.opaque[int(Shape::Cylinder)].count, 1);
}

} // namespace
} // namespace sky::test
