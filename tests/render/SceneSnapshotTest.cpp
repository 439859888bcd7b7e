#include <algorithm>
#include <bit>
#include <gtest/gtest.h>
#include <set>

#include "SceneBuilders.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/Frustum.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/WarmUpScene.h"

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

// A scene's base time of day under a level group that carries its own, as the game's levels do.
class EnvironmentChoice : public ::testing::Test {
  protected:
    World w;
    ObjectId root = w.create("Root");
    ObjectId addEnv(ObjectId parent, float fogStart, int priority, bool active = true) {
        ObjectId id = w.create("Env", parent);
        Environment e;
        e.fogStart = fogStart;
        e.priority = priority;
        attach(w, id, e);
        w.setActive(id, active);
        return id;
    }
    float shownFog() {
        SceneSnapshot s;
        collectScene(w, 1, s);
        return s.environment.fogStart;
    }
};

TEST_F(EnvironmentChoice, ALevelsEnvironmentShowsWhileItsLevelIsOnThenTheBaseReturns) {
    addEnv(root, 10, 0);
    ObjectId level1 = w.create("Level1", root);
    ObjectId level2 = w.create("Level2", root);
    addEnv(level1, 11, 1);
    addEnv(level2, 12, 1);
    w.setActive(level1, false);
    w.setActive(level2, false);
    w.commit(root);
    EXPECT_EQ(shownFog(), 10) << "no level on: the base";
    w.setActive(level2, true);
    EXPECT_EQ(shownFog(), 12);
    w.setActive(level1, true);
    EXPECT_EQ(shownFog(), 11) << "equal priority: the one switched on last";
    w.setActive(level1, false);
    EXPECT_EQ(shownFog(), 12);
    w.setActive(level2, false);
    EXPECT_EQ(shownFog(), 10) << "the base is back";
    w.commit(addEnv(root, 13, 0));
    EXPECT_EQ(shownFog(), 13) << "a base activated later takes over from the earlier base";
    w.setActive(level1, true);
    EXPECT_EQ(shownFog(), 11) << "a level's beats a later base";
    w.setActive(root, false);
    EXPECT_EQ(shownFog(), Environment{}.fogStart) << "none active: defaults";
    EXPECT_FALSE(pickEnvironment(w));
}

TEST(SceneSnapshot, LampsScaleLampLightsAndLampGlowOnly) {
    World w;
    ObjectId root = w.create("Root");
    Environment env;
    ObjectId envId = w.create("Env", root);
    Environment& e = attach(w, envId, env);
    ObjectId pole = addObject(w, root, "Pole", {4, 0, 2});
    ObjectId bulb = addObject(w, pole, "Bulb", {0, 5, 0});
    PointLight lamp;
    lamp.color = Vec3(1, 0.5f, 0.25f);
    lamp.intensity = 2;
    lamp.range = 9;
    lamp.lamp = true;
    attach(w, bulb, lamp);
    PointLight always = lamp;
    always.lamp = false;
    attach(w, addObject(w, root, "Shop", {0, 3, 0}), always);
    MeshRenderer head = mesh(Shape::Box, Vec3(1), Vec3(1));
    head.material.emissive = Vec3(1);
    head.lamp = true;
    addMesh(w, root, "Head", {0, 0, 0}, head);
    MeshRenderer screen = head;
    screen.lamp = false;
    addMesh(w, root, "Screen", {0, 0, 0}, screen);
    w.commit(root);

    SceneSnapshot s;
    for (float lamps : {0.0f, 0.5f, 1.0f, 3.0f}) {
        e.lamps = lamps;
        collectScene(w, 1, s);
        float shown = std::min(lamps, 1.0f);
        ASSERT_EQ(s.items.size(), 2u);
        EXPECT_FLOAT_EQ(s.items[0].instance.emissive.r, shown) << "lamp head at lamps " << lamps;
        EXPECT_FLOAT_EQ(s.items[1].instance.emissive.r, 1) << "a screen glows by day too";
        ASSERT_EQ(s.lights.size(), lamps > 0 ? 2u : 1u) << "an unlit lamp is left out";
        const LightSource& l = s.lights.back();
        EXPECT_EQ(l.color, Vec3(2, 1, 0.5f)) << "the plain light at full strength";
        if (lamps > 0) {
            EXPECT_EQ(s.lights[0].position, Vec3(4, 5, 2)) << "at the object, under its parent";
            EXPECT_FLOAT_EQ(s.lights[0].color.r, 2 * shown);
            EXPECT_EQ(s.lights[0].range, 9);
        }
    }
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

// The sun low in the east, its rays travelling west (-x): a box east of the view throws its shadow across
// the view, one west of it throws its shadow away from it.
TEST_F(PlanFixture, ShadowPassesTakeCastersWhoseShadowCanReachTheViewButNotNonCasters) {
    add(Shape::Box, {0, 0, -5});
    add(Shape::Box, {10, 0, -10});  // out of the view, yet its shadow falls into it
    add(Shape::Box, {-12, 0, -10}); // out of the view, its shadow falling farther out
    MeshRenderer m = mesh(Shape::Cylinder, Vec3(1), Vec3(1));
    m.castShadow = false;
    addMesh(w, root, "NoCast", Vec3(0, 0, -5), m);
    w.commit(root);
    collectScene(w, 1, scene);
    ShadowSetup shadows = fitShadowCascades(scene.camera, Vec3(-1, -0.5f, 0), 1024);
    planner.plan(scene, &shadows, plan);
    EXPECT_EQ(plan.opaque[int(Shape::Box)].count, 1);
    std::vector<float> xs;
    for (int c = 0; c < kCascades; ++c) {
        const DrawRange& r = plan.shadow[c][lowDetailSlot(Shape::Box)];
        for (int i = r.first; i < r.first + r.count; ++i)
            xs.push_back(plan.instances[size_t(i)].model[3].x);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0, 10})) << "casters drawn in low detail, the west box left out";
    EXPECT_EQ(plan.shadow[0][int(Shape::Box)].count, 0);
    EXPECT_EQ(plan.shadow[0][lowDetailSlot(Shape::Cylinder)].count, 0);
    EXPECT_EQ(plan.opaque[int(Shape::Cylinder)].count, 1);
}

// Each map shades its own slice of the view (the near map to 30 m, the far one to 150 m), so it takes only
// the casters whose shadow falls in that slice, though the far map's square reaches back over the near
// slice and far past the last one. Sun overhead: each box's shadow falls at its own depth.
TEST_F(PlanFixture, EachShadowMapTakesTheCastersWhoseShadowFallsInItsSlice) {
    for (float depth : {5.0f, 60.0f, 250.0f})
        add(Shape::Box, {0, 0, -depth});
    w.commit(root);
    collectScene(w, 2.2f, scene);
    ShadowSetup shadows = fitShadowCascades(scene.camera, Vec3(0, -1, 0), 1024);
    Frustum farMap(shadows.cascades[1].viewProjection);
    for (float depth : {5.0f, 60.0f, 250.0f})
        ASSERT_TRUE(farMap.intersectsSphere(Vec3(0, 0, -depth), 1)) << depth << " m lies in the far map";
    planner.plan(scene, &shadows, plan);
    EXPECT_EQ(depths(plan.shadow[0][lowDetailSlot(Shape::Box)]), (std::vector<float>{5}));
    EXPECT_EQ(depths(plan.shadow[1][lowDetailSlot(Shape::Box)]), (std::vector<float>{60}));
    EXPECT_EQ(plan.shadowInstances, 2) << "the box whose shadow falls past the last map is in neither";
}

// Each lit mesh carries the lamps that reach it, and the opaque ones are grouped by those, near to far in
// each group; what no lamp of the frame reaches is drawn apart, without the lamps' loop. Blended meshes keep
// their order and take every lamp. Without lamps to judge by, everything counts as lit by none.
TEST_F(PlanFixture, MeshesCarryTheLampsThatReachThemAndNoneAreDrawnApart) {
    add(Shape::Box, {0, 0, -9});
    add(Shape::Box, {0, 0, -5});
    add(Shape::Box, {0, 0, -40});
    add(Shape::Box, {0, 0, -20}); // between the lamps, out of both reaches
    add(Shape::Box, {0, 0, -7}, 0.5f);
    add(Shape::Box, {0, 0, -30}, 0.5f);
    w.commit(root);
    collectScene(w, 1, scene);
    PickedLights lights;
    lights.count = 2;
    lights.lights[0] = {Vec3(0, 3, -40), Vec3(1), 6};
    lights.lights[1] = {Vec3(0, 3, -6), Vec3(1), 6};
    planner.plan(scene, nullptr, plan, &lights);
    auto masks = [&](const DrawRange& r) {
        return std::vector<LampMask>(plan.lamps.begin() + r.first, plan.lamps.begin() + r.first + r.count);
    };
    const DrawRange& lit = plan.opaque[int(Shape::Box)];
    EXPECT_EQ(depths(lit), (std::vector<float>{40, 5, 9}));
    EXPECT_EQ(masks(lit), (std::vector<LampMask>{1, 2, 2}));
    EXPECT_EQ(depths(plan.opaqueUnlit[int(Shape::Box)]), (std::vector<float>{20}));
    EXPECT_EQ(depths(plan.blended[int(Shape::Box)]), (std::vector<float>{30, 7}));
    EXPECT_EQ(masks(plan.blended[int(Shape::Box)]), (std::vector<LampMask>{3, 3}));
    EXPECT_EQ(plan.lamps.size(), plan.instances.size());
    planner.plan(scene, nullptr, plan);
    EXPECT_EQ(depths(plan.opaque[int(Shape::Box)]), (std::vector<float>{5, 9, 20, 40}));
    EXPECT_EQ(masks(plan.opaque[int(Shape::Box)]), (std::vector<LampMask>(4, 0)));
    EXPECT_EQ(plan.opaqueUnlit[int(Shape::Box)].count, 0);
}

// The warm-up scene draws with every lit program, so none is first compiled in the middle of a level: with
// its lights, it has opaque meshes reached by no light and by each count the shader may loop over.
TEST(WarmUpScene, HasMeshesReachedByEachCountOfLights) {
    World w;
    buildWarmUpScene(w, false, true);
    SceneSnapshot scene;
    collectScene(w, 16.0f / 9.0f, scene);
    PickedLights lights;
    LightPicker().pick(scene.lights, scene.camera.position + scene.camera.forward * 10.0f, lights);
    lights.keepVisible(Frustum(scene.camera.viewProjection));
    ASSERT_EQ(lights.count, kMaxPointLights);
    DrawPlan plan;
    DrawPlanner().plan(scene, nullptr, plan, &lights);
    std::set<int> counts;
    for (int s = 0; s < kMeshSlots; ++s) {
        const DrawRange& r = plan.opaque[s];
        for (int i = r.first; i < r.first + r.count; ++i)
            counts.insert(std::popcount(plan.lamps[size_t(i)]));
        if (plan.opaqueUnlit[s].count > 0) counts.insert(0);
    }
    std::set<int> every;
    for (int n = 0; n <= kMaxPointLights; ++n)
        every.insert(n);
    EXPECT_EQ(counts, every);
}

// Low detail only where the missing detail is under a pixel or so: a bevel of 5 cm is seen at 10 m and
// not at 100 m, a ball of 1 m is round at 10 m and a few pixels across at 200 m.
TEST_F(PlanFixture, FarShapesAreDrawnInLowDetailAndNearOnesInFull) {
    MeshRenderer rounded = mesh(Shape::RoundedBox, Vec3(2), Vec3(1));
    rounded.radius = 0.05f;
    addMesh(w, root, "NearBevel", Vec3(0, 0, -10), rounded);
    addMesh(w, root, "FarBevel", Vec3(0, 0, -100), rounded);
    add(Shape::Sphere, {0, 0, -10});
    add(Shape::Sphere, {0, 0, -200});
    add(Shape::Box, {0, 0, -200});
    w.commit(root);
    collectScene(w, 1, scene);
    planner.plan(scene, nullptr, plan);
    EXPECT_EQ(depths(plan.opaque[int(Shape::RoundedBox)]), (std::vector<float>{10}));
    EXPECT_EQ(depths(plan.opaque[lowDetailSlot(Shape::RoundedBox)]), (std::vector<float>{100}));
    EXPECT_EQ(depths(plan.opaque[int(Shape::Sphere)]), (std::vector<float>{10}));
    EXPECT_EQ(depths(plan.opaque[lowDetailSlot(Shape::Sphere)]), (std::vector<float>{200}));
    EXPECT_EQ(plan.opaque[int(Shape::Box)].count, 1) << "a box has no detail to lose";
}

} // namespace
} // namespace sky::test
