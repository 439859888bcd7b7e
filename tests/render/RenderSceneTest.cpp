/*
 * Draws small worlds through the GL fixture and judges the result by pixels, in channel values
 * from 0 to 255, or by the renderer's counters. A test fills in the environment, adds cameras and
 * meshes, commits the tree and only then renders. Spots to check are either fixed pixels or world
 * points projected with the same world and frame size as the render. The shadow tests share one
 * builder and compare places on the ground within a single frame, so they need no absolute
 * brightness for shade.
 */
#include "GlFixture.h"
#include <cstdlib>

namespace sky::test {
namespace {

class SceneRender : public GlTest {
  protected:
    World w;
    ObjectId root = w.create("Root");
    Environment env;

    // Attaches env as it stands now, so a test has to finish its changes to env before this call.
    void commit() {
        addEnvironment(w, root, env);
        w.commit(root);
    }
};

// Tests each channel by itself; a and b may come in either order, and slack widens the range at
// both ends. It does not ask that the three channels sit at the same point of the blend.
bool between(Vec3 c, Vec3 a, Vec3 b, float slack) {
    for (int i = 0; i < 3; ++i)
        if (c[i] < std::min(a[i], b[i]) - slack || c[i] > std::max(a[i], b[i]) + slack) return false;
    return true;
}

TEST_F(SceneRender, BoxInFrontOfTheCameraIsRedInTheMiddleWithSkyAbove) {
    env.skyTop = Vec3(0.2f, 0.4f, 0.9f);
    env.skyHorizon = Vec3(0.95f, 0.85f, 0.7f);
    addCamera(w, root, {0, 1, 6}, {0, 1, 0});
    addMesh(w, root, "Box", {0, 1, 0}, mesh(Shape::Box, Vec3(2), Vec3(1, 0, 0)));
    commit();
    Frame f = render(w, 160, 120);
    Vec3 mid = f.at(80, 60);
    EXPECT_GT(mid.r, 120) << "lit red";
    EXPECT_LT(mid.g, 30);
    EXPECT_LT(mid.b, 30);
    // Row 1 is just under the top edge; the columns are near the left edge, in the middle and near
    // the right edge of the 160 pixels.
    for (int x : {2, 80, 157}) {
        Vec3 top = f.at(x, 1);
        EXPECT_TRUE(between(top, to255(env.skyHorizon), to255(env.skyTop), 4)) << "x " << x;
        EXPECT_GT(top.b, top.r) << "the top of the view is near the sky's top colour";
    }
}

// This machine's renderer is a software one: left to itself the renderer takes the low quality.
TEST_F(SceneRender, TheSoftwareRendererPicksLowQualityUnlessHighIsAskedFor) {
    const char* asked = std::getenv("SKYPORT_TEST_QUALITY");
    // The null check comes first because a std::string must not be built from a null pointer.
    // Unset, or set to something other than "high", the variable means low quality is expected.
    bool high = asked && std::string(asked) == "high";
    EXPECT_EQ(renderer().quality(), high ? Renderer::Quality::High : Renderer::Quality::Low);
}

TEST_F(SceneRender, WithoutACameraOnlyTheSkyIsDrawn) {
    env.skyHorizon = Vec3(0.9f, 0.8f, 0.6f);
    addMesh(w, root, "Box", {0, 0, -5}, mesh(Shape::Box, Vec3(3), Vec3(0, 1, 0)));
    commit();
    Frame f = render(w, 64, 48);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            Vec3 c = f.at(x, y);
            // The sky set here has red as its strongest channel, so green standing out by 20 can
            // only come from the box.
            ASSERT_LT(c.g - std::max(c.r, c.b), 20) << "the green box shows at " << x << "," << y;
        }
    EXPECT_LT(distance255(f.at(32, 46), to255(env.skyHorizon)), 4) << "below the horizon: horizon colour";
    EXPECT_TRUE(between(f.at(32, 0), to255(env.skyHorizon), to255(env.skyTop), 4));
}

TEST_F(SceneRender, TheChosenCameraIsTheOneDrawn) {
    addMesh(w, root, "Red", {0, 0, -6}, mesh(Shape::Box, Vec3(3), Vec3(1, 0, 0)));
    addMesh(w, root, "Blue", {0, 0, 6}, mesh(Shape::Box, Vec3(3), Vec3(0, 0, 1)));
    addCamera(w, root, {0, 0, 0}, {0, 0, -1});
    ObjectId back = addCamera(w, root, {0, 0, 0}, {0, 0, 1});
    // Both cameras stand at the origin, back to back, so the colour in the middle tells which one
    // was used: blue for this one, red for the other.
    w.at(back).get<Camera>()->priority = 1;
    commit();
    Vec3 mid = render(w, 32, 32).at(16, 16);
    EXPECT_GT(mid.b, 100);
    EXPECT_LT(mid.r, 30);
}

// A box over a pale ground with the sun coming in at 45 degrees from +X.
class ShadowRender : public SceneRender {
  protected:
    static constexpr int kW = 480, kH = 360;
    // The sun direction is the way the light travels, so a shadow lands as far towards -X as its
    // caster is high: a box centred at height 2 shades the ground around x = -2. It also commits,
    // so it is called once, after other changes to env.
    void build(Vec3 boxCenter, bool shadows, Vec3 boxSize = Vec3(1)) {
        env.sunDirection = Vec3(-1, -1, 0);
        env.shadows = shadows;
        addCamera(w, root, {0, 9, 9}, {0, 0, 0});
        addMesh(w, root, "Ground", {0, 0, 0}, mesh(Shape::Plane, Vec3(60, 1, 60), Vec3(0.8f)));
        addMesh(w, root, "Box", boxCenter, mesh(Shape::Box, boxSize, Vec3(0.9f, 0.2f, 0.2f)));
        commit();
    }
    // The frame must have been rendered at kW by kH, or the projected pixel belongs to another
    // spot.
    float groundAt(const Frame& f, Vec3 p) { return brightness(f.at(project(w, p, kW, kH))); }
};

TEST_F(ShadowRender, BoxShadowDarkensTheGroundBelowIt) {
    build({0, 2, 0}, true);
    Frame f = render(w, kW, kH);
    float shade = groundAt(f, {-2, 0, 0}), lit = groundAt(f, {2.5f, 0, 0});
    EXPECT_LT(shade, 0.7f * lit) << "shadow " << shade << " vs lit " << lit;
    // Lit ground is even: no acne patterns.
    float lo = 255, hi = 0;
    // The unit box spans heights 1.5 to 2.5, so its shadow covers x from -3 to -1 and these
    // samples are all on the sunny side. Steps of a quarter are exact in binary, so both end
    // values are sampled too.
    for (float x = 1.5f; x <= 4; x += 0.25f)
        for (float z = -3; z <= 3; z += 0.25f) {
            float b = groundAt(f, {x, 0, z});
            lo = std::min(lo, b);
            hi = std::max(hi, b);
        }
    EXPECT_LE(hi - lo, 3) << "lit ground varies";
}

TEST_F(ShadowRender, WithoutShadowsTheSameGroundIsLit) {
    build({0, 2, 0}, false);
    Frame f = render(w, kW, kH);
    EXPECT_NEAR(groundAt(f, {-2, 0, 0}), groundAt(f, {2.5f, 0, 0}), 3);
}

// A thin wall: a bias that lifts shadows off their casters opens a lit gap at its foot.
TEST_F(ShadowRender, ShadowTouchesTheWallThatStandsOnTheGround) {
    // Centred at half its height, the wall stands on y = 0; its shadow runs from x = -0.05 to
    // about -1.55.
    build({0, 0.75f, 0}, true, {0.1f, 1.5f, 2});
    Frame f = render(w, kW, kH);
    float lit = groundAt(f, {2.5f, 0, 0});
    // The camera sees this spot past the wall's top: at height 1.5 the line of sight is at x =
    // -0.17, still clear of the face at -0.05.
    EXPECT_LT(groundAt(f, {-0.2f, 0, 0.2f}), 0.7f * lit) << "right next to the wall: no gap under it";
    EXPECT_NEAR(groundAt(f, {0.25f, 0, 0.2f}), lit, 3) << "the sunny side is lit up to the wall";
}

TEST_F(SceneRender, BlendedMeshShowsWhatIsBehindIt) {
    addCamera(w, root, {0, 1, 6}, {0, 1, 0});
    addMesh(w, root, "Back", {0, 1, -2}, mesh(Shape::Box, Vec3(3), Vec3(1, 0, 0)));
    MeshRenderer glass = mesh(Shape::Box, Vec3(1), Vec3(0, 0, 1));
    glass.material.opacity = 0.5f;
    addMesh(w, root, "Glass", {0, 1, 2}, glass);
    commit();
    Vec3 mid = render(w, 64, 64).at(32, 32);
    EXPECT_GT(mid.r, 60) << "red shows through";
    EXPECT_GT(mid.b, 60) << "tinted blue";
}

TEST_F(SceneRender, FogTakesFarMeshesToTheFogColour) {
    env.fogColor = Vec3(0.9f, 0.3f, 0.8f);
    env.fogStart = 10;
    env.fogEnd = 50;
    addCamera(w, root, {0, 2, 0}, {0, 2, -1});
    addMesh(w, root, "Near", {-1.5f, 2, -5}, mesh(Shape::Box, Vec3(1), Vec3(0.1f, 0.8f, 0.1f)));
    addMesh(w, root, "Far", {12, 2, -80}, mesh(Shape::Box, Vec3(10), Vec3(0.1f, 0.8f, 0.1f)));
    commit();
    Frame f = render(w, 128, 96);
    // Both points are on the faces turned to the camera: the near one is under 5 m away, before
    // the fog starts at 10, the far one over 75 m, past its end at 50.
    Vec3 near = f.at(project(w, {-1.5f, 2, -4.5f}, 128, 96));
    Vec3 far = f.at(project(w, {12, 2, -75}, 128, 96));
    EXPECT_GT(near.g, near.r + 50) << "near is its own green";
    EXPECT_LT(distance255(far, to255(env.fogColor)), 6) << "past the fog's end only fog is left";
}

TEST_F(SceneRender, EmissiveGlowsWithoutLight) {
    env.sunIntensity = 0;
    env.ambient = Vec3(0);
    addCamera(w, root, {0, 0, 5}, {0, 0, 0});
    MeshRenderer lamp = mesh(Shape::Sphere, Vec3(1.5f), Vec3(0));
    lamp.material.emissive = Vec3(0, 1, 0);
    addMesh(w, root, "Lamp", {-1, 0, 0}, lamp);
    // A white box would show any light left over, which a dark one would hide.
    addMesh(w, root, "Dark", {1.2f, 0, 0}, mesh(Shape::Box, Vec3(1.5f), Vec3(1)));
    commit();
    Frame f = render(w, 96, 64);
    Vec3 glow = f.at(project(w, {-1, 0, 0.7f}, 96, 64)), dark = f.at(project(w, {1.2f, 0, 0.75f}, 96, 64));
    EXPECT_GT(glow.g, 200);
    EXPECT_LT(glow.r + glow.b, 10);
    EXPECT_LT(brightness(dark), 3) << "an unlit white box is black";
}

TEST_F(SceneRender, ThousandsOfMeshesTakeAFewDrawCalls) {
    addCamera(w, root, {0, 120, 60}, {0, 0, 0});
    const Shape shapes[] = {Shape::Box, Shape::Sphere, Shape::Cylinder};
    // Commits the camera and environment now; each grid is a subtree of its own that is committed
    // when it is built.
    commit();
    auto grid = [&](int side) {
        ObjectId g = w.create("Grid", root);
        for (int i = 0; i < side * side; ++i)
            addMesh(w, g, "M", {float(i % side - side / 2) * 1.5f, 0.5f, float(i / side - side / 2) * 1.5f},
                    mesh(shapes[i % 3], Vec3(1), Vec3(0.8f)));
        w.commit(g);
    };
    grid(10);
    render(w, 320, 180);
    // Copied before the next render, whose counts start afresh: the 2036 expected below would be
    // 2136 if the first grid's frame were added in.
    int few = renderer().stats().drawCalls;
    grid(44); // 100 + 1936 meshes
    render(w, 320, 180);
    const RenderStats& s = renderer().stats();
    EXPECT_EQ(s.meshesDrawn, 2036) << "all are in view";
    EXPECT_LE(s.drawCalls, 12);
    EXPECT_EQ(s.drawCalls, few) << "calls follow the shapes, not the meshes";
}

} // namespace
} // namespace sky::test
