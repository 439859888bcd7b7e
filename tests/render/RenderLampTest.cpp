#include "GlFixture.h"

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

} // namespace
} // namespace sky::test
