#include "GlFixture.h"

#include <algorithm>
#include <bit>

#include "engine/render/DrawPlan.h"
#include "engine/render/Frustum.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ScenePass.h"

namespace sky::test {
namespace {

// A dim night-like street: grey ground under a lamp post 6 m high with a glowing head, seen from above.
class LampRender : public GlTest {
  protected:
    static constexpr int kW = 320, kH = 240;
    World w;
    ObjectId root = w.create("Root");
    Environment env;
    void build(float lamps, bool lampFlag = true, int lampCount = 1) {
        env.sunIntensity = 0.05f;
        env.ambient = Vec3(0.03f);
        env.shadows = false;
        env.lamps = lamps;
        addEnvironment(w, root, env);
        addCamera(w, root, {0, 14, 12}, {0, 0, -2});
        addMesh(w, root, "Ground", {0, 0, 0}, mesh(Shape::Plane, Vec3(80, 1, 80), Vec3(0.6f)));
        for (int i = 0; i < lampCount; ++i) {
            // The first lamp over the middle, the others in a row far to the side.
            Vec3 at = i == 0 ? Vec3(0, 6, 0) : Vec3(30 + 2.0f * float(i), 6, -30);
            ObjectId light = addObject(w, root, "Light", at);
            PointLight l;
            l.color = Vec3(1, 0.8f, 0.5f);
            l.intensity = 1.5f;
            l.range = 12;
            l.lamp = lampFlag;
            attach(w, light, l);
        }
        MeshRenderer head = mesh(Shape::Box, Vec3(1, 0.3f, 1), Vec3(0.5f));
        head.material.emissive = Vec3(1, 0.9f, 0.6f);
        head.lamp = true;
        addMesh(w, root, "Head", {-4, 6.3f, 4}, head);
        w.commit(root);
    }
    float at(const Frame& f, Vec3 p) { return brightness(f.at(project(w, p, kW, kH))); }
};

TEST_F(LampRender, ALampLightsTheGroundUnderItAtNightAndNotByDay) {
    struct Case {
        float lamps;
        bool lampFlag;
        bool lit;
    };
    for (Case c : {Case{0, true, false}, Case{1, true, true}, Case{0.5f, true, true}, Case{0, false, true}}) {
        SCOPED_TRACE(testing::Message() << "lamps " << c.lamps << ", lamp flag " << c.lampFlag);
        w = World();
        root = w.create("Root");
        build(c.lamps, c.lampFlag);
        Frame f = render(w, kW, kH, c.lamps > 0.9f ? "night" : "");
        float under = at(f, {0, 0, 0}), edge = at(f, {7, 0, 0}), away = at(f, {14, 0, 0});
        if (c.lit) {
            EXPECT_GT(under, away + (c.lamps == 0.5f ? 25 : 60)) << "a pool of light under the lamp";
            EXPECT_GT(under, edge + 15) << "brightest under the lamp";
            EXPECT_GT(edge, away + 3) << "and fading out towards its range";
        } else {
            EXPECT_NEAR(under, away, 3) << "no pool by day";
        }
        EXPECT_LT(away, 60) << "beyond the range only the dim sky light";
    }
}

TEST_F(LampRender, ALampHeadGlowsOnlyAtNight) {
    build(0);
    Frame day = render(w, kW, kH);
    w = World();
    root = w.create("Root");
    build(1);
    Frame night = render(w, kW, kH);
    Vec3 head = Vec3(-4, 6.45f, 4);
    EXPECT_LT(brightness(day.at(project(w, head, kW, kH))), 40);
    EXPECT_GT(brightness(night.at(project(w, head, kW, kH))), 200);
}

TEST_F(LampRender, AFarCrowdOfLampsDoesNotDimTheOneNearTheCamera) {
    build(1, true, 40);
    Frame f = render(w, kW, kH);
    EXPECT_GT(at(f, {0, 0, 0}), at(f, {14, 0, 0}) + 60) << "the near lamp is among the picked ones";
}

// Meshes a lamp reaches and meshes none reaches are drawn by two programs; apart from the lamps they must
// shade alike, or the picture would show where a lamp's reach ends. A light too faint to see reaches the
// whole scene, so every mesh goes through the lamps' program, and the frame must match the one without it.
TEST_F(GlTest, MeshesDrawnWithAndWithoutTheLampsLoopShadeAlike) {
    auto scene = [](bool faintLight) {
        World w;
        ObjectId root = w.create("Root");
        Environment env; // the sun's shadows on
        env.fogStart = 10;
        env.fogEnd = 60;
        addEnvironment(w, root, env);
        addCamera(w, root, {0, 6, 14}, {0, 0, -10});
        addMesh(w, root, "Ground", {0, 0, 0}, mesh(Shape::Plane, Vec3(200, 1, 200), Vec3(0.5f, 0.6f, 0.4f)));
        for (int i = 0; i < 6; ++i) {
            MeshRenderer box =
                mesh(i % 2 ? Shape::RoundedBox : Shape::Sphere, Vec3(2.5f), Vec3(0.8f, 0.3f, 0.2f));
            box.material.shininess = 0.2f * float(i);
            addMesh(w, root, "Box", {float(i % 3) * 4 - 4, 1.25f, -float(i) * 8}, box);
        }
        MeshRenderer glass = mesh(Shape::Box, Vec3(3, 2, 0.2f), Vec3(0.6f, 0.8f, 0.9f));
        glass.material.opacity = 0.4f;
        addMesh(w, root, "Glass", {2, 1.5f, 4}, glass);
        if (faintLight) {
            PointLight l;
            l.intensity = 1e-6f;
            l.range = 300;
            attach(w, addObject(w, root, "Light", {0, 5, 0}), l);
        }
        w.commit(root);
        return w;
    };
    World plain = scene(false), faint = scene(true);
    Frame a = render(plain, 320, 240);
    EXPECT_EQ(renderer().stats().pointLights, 0);
    Frame b = render(faint, 320, 240);
    ASSERT_EQ(renderer().stats().pointLights, 1) << "the faint light is picked, so its program draws";
    int differing = 0;
    float largest = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            Vec3 d = glm::abs(a.at(x, y) - b.at(x, y));
            float m = std::max({d.r, d.g, d.b});
            largest = std::max(largest, m);
            differing += m > 0;
        }
    // A light this faint can only tip a channel that sat on a rounding edge.
    EXPECT_LE(largest, 1) << differing << " pixels differ";
    EXPECT_GT(distance255(a.at(160, 200), a.at(160, 20)), 30) << "the frame shows the scene, not one colour";
}

// Each lit mesh is drawn by a program that loops over the lamps reaching it, padded with dark ones to the
// program's count. Where those are fewer than the frame's, the picture must be the one every lamp of the
// frame would give: a pillar one lamp
// reaches, a pillar three reach and the ground all four reach, drawn with their own lamps (the pillars in
// one draw with the lamps of both) and again with all four for every lit mesh, match to the last bit.
TEST_F(GlTest, MeshesLitByTheirOwnLampsShadeAsByEveryLampOfTheFrame) {
    constexpr int kW = 320, kH = 240;
    World w;
    ObjectId root = w.create("Root");
    Environment env; // a low evening sun with its shadows
    env.sunDirection = Vec3(-0.6f, -0.35f, -0.7f);
    env.sunIntensity = 0.5f;
    env.lamps = 1;
    addEnvironment(w, root, env);
    addCamera(w, root, {0, 9, 16}, {0, 0, -2});
    addMesh(w, root, "Ground", {0, 0, 0}, mesh(Shape::Plane, Vec3(60, 1, 60), Vec3(0.6f)));
    MeshRenderer pillar = mesh(Shape::RoundedBox, Vec3(1.2f, 3, 1.2f), Vec3(0.8f, 0.5f, 0.3f));
    pillar.material.shininess = 0.4f;
    addMesh(w, root, "OneLamp", {-6, 1.5f, 0}, pillar);
    addMesh(w, root, "ThreeLamps", {6, 1.5f, 0}, pillar);
    MeshRenderer glass = mesh(Shape::Box, Vec3(3, 2, 0.2f), Vec3(0.6f, 0.8f, 0.9f));
    glass.material.opacity = 0.4f;
    addMesh(w, root, "Glass", {0, 1, 4}, glass);
    for (Vec3 at : {Vec3(-7, 3, 1), Vec3(5, 3, 1), Vec3(7, 3, -1), Vec3(6, 2, 2)}) {
        PointLight l;
        l.color = Vec3(1, 0.8f, 0.5f);
        l.intensity = 1.5f;
        l.range = 5;
        attach(w, addObject(w, root, "Light", at), l);
    }
    w.commit(root);

    SceneSnapshot scene;
    collectScene(w, float(kW) / kH, scene);
    PickedLights lights;
    LightPicker().pick(scene.lights, scene.camera.position, lights);
    ASSERT_EQ(lights.count, 4);
    ShadowSetup shadows = fitShadowCascades(scene.camera, env.sunDirection, 1024);
    DrawPlan plan;
    DrawPlanner().plan(scene, &shadows, plan, &lights);
    std::vector<int> reaching;
    for (const DrawRange& r : plan.opaque)
        for (int i = r.first; i < r.first + r.count; ++i)
            reaching.push_back(std::popcount(plan.lamps[size_t(i)]));
    std::sort(reaching.begin(), reaching.end());
    ASSERT_EQ(reaching, (std::vector<int>{1, 3, 4})) << "the pillars and the ground, each with its own lamps";

    ScenePass pass;
    RenderTarget target;
    std::string error;
    pass.create(1024, 1);
    target.create(0, false);
    int opaqueCalls = 0;
    auto draw = [&](const DrawPlan& p) {
        pass.upload(p);
        pass.drawShadows(p, shadows);
        EXPECT_TRUE(target.beginScene(kW, kH, error)) << error;
        glClear(GL_DEPTH_BUFFER_BIT);
        opaqueCalls = pass.drawOpaque(scene, p, &shadows, lights);
        pass.drawSky(scene);
        pass.drawBlended(p);
        target.beginOverlay();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return Frame{kW, kH, target.read(kW, kH)};
    };
    Frame own = draw(plan);
    int ownCalls = opaqueCalls;
    DrawPlan everyLamp = plan;
    for (const DrawRange& r : everyLamp.opaque)
        for (int i = r.first; i < r.first + r.count; ++i)
            everyLamp.lamps[size_t(i)] = (LampMask(1) << lights.count) - 1;
    Frame all = draw(everyLamp);
    EXPECT_EQ(ownCalls, opaqueCalls) << "one program holds both pillars' lamps, so they share a draw";
    ASSERT_EQ(own.rgba.size(), size_t(kW * kH * 4));
    int differing = 0;
    for (size_t i = 0; i < own.rgba.size(); ++i)
        differing += own.rgba[i] != all.rgba[i];
    EXPECT_EQ(differing, 0) << "channels that differ";
    // And the lamps do light what they reach: drawn as reached by none, each part is darker.
    DrawPlan noLamp = everyLamp;
    std::fill(noLamp.lamps.begin(), noLamp.lamps.end(), LampMask(0));
    Frame dark = draw(noLamp);
    for (Vec3 p : {Vec3(-6, 2, 0.61f), Vec3(6, 2, 0.61f), Vec3(6, 0, 1.6f)}) {
        Vec2 px = project(w, p, kW, kH);
        EXPECT_GT(brightness(own.at(px)), brightness(dark.at(px)) + 20) << p.x << " " << p.y << " " << p.z;
    }
}

} // namespace
} // namespace sky::test
