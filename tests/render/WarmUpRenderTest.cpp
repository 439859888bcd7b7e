#include <cstdlib>

#include "GlFixture.h"
#include "engine/render/Gl.h"
#include "engine/render/WarmUpScene.h"
#include "engine/ui/UiLayout.h"

namespace sky::test {
namespace {

// A fresh renderer does its deferred work in its first frames: the icons are baked when first drawn or
// in the second frame, and the frames after the first also draw a hidden scene. None of that may show.
class WarmUpRender : public GlTest {
  protected:
    static constexpr int kW = 160, kH = 120;
    static constexpr int kFrames = 8; // more than the warming up takes

    std::unique_ptr<Renderer> freshRenderer() {
        Renderer::Desc desc;
        const char* quality = std::getenv("SKYPORT_TEST_QUALITY");
        if (quality && std::string(quality) == "high") desc.quality = Renderer::Quality::High;
        std::string error;
        auto r = Renderer::create(desc, error);
        EXPECT_TRUE(r) << error;
        return r;
    }

    // A red box under the sky and, with `icon`, a magenta icon in the top left corner.
    static void build(World& w, bool icon) {
        ObjectId root = w.create("Root");
        Environment env;
        addEnvironment(w, root, env);
        addCamera(w, root, {0, 1, 6}, {0, 1, 0});
        addMesh(w, root, "Box", {0, 1, 0}, mesh(Shape::Box, Vec3(1.5f), Vec3(0.9f, 0.1f, 0.1f)));
        w.commit(root);
        ObjectId canvas = w.create("Canvas");
        Canvas c;
        c.referenceSize = Vec2(kW, kH);
        attach(w, canvas, c);
        ObjectId id = addUi(w, canvas, {0, 1}, {4, -4}, {40, 40});
        UiImage im;
        im.color = Vec4(0);
        im.icon = icon ? Icon::Pause : Icon::None;
        im.iconColor = Vec4(1, 0, 1, 1);
        attach(w, id, im);
        w.commit(canvas);
    }

    // Pixels of the icon's colour where it is placed.
    static int magentaInCorner(const Frame& f) {
        int n = 0;
        for (int y = 4; y < 44; ++y)
            for (int x = 4; x < 44; ++x) {
                Vec3 p = f.at(x, y);
                n += p.r > 150 && p.b > 150 && p.g < 100;
            }
        return n;
    }

    static std::vector<uint8_t> draw(Renderer& r, const World& w) {
        Vec2 size(kW, kH);
        UiLayout layout;
        layout.compute(w, size);
        r.render(w, layout, size);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the frame used GL wrongly";
        return r.readPixels(size);
    }
};

TEST_F(WarmUpRender, TheFirstFramesShowOnlyTheirOwnSceneWhenTheIconsFirstShow) {
    // The icons first drawn in the first frame (baked in the middle of it, after the 3D pass) and first
    // drawn in the last, after the warming up: the same picture each time, every frame.
    auto reference = freshRenderer();
    ASSERT_TRUE(reference);
    World withIcon, without;
    build(withIcon, true);
    build(without, false);
    std::vector<uint8_t> first = draw(*reference, withIcon);
    Frame f{kW, kH, first};
    EXPECT_GT(magentaInCorner(f), 100) << "the icon shows in the first frame";
    EXPECT_GT(f.at(80, 60).r, 120) << "the box shows";
    EXPECT_LT(f.at(80, 60).b, 80);
    for (int frame = 2; frame <= kFrames; ++frame)
        EXPECT_EQ(draw(*reference, withIcon), first) << "frame " << frame << " of the same scene";

    auto late = freshRenderer();
    ASSERT_TRUE(late);
    std::vector<uint8_t> noIcon = draw(*late, without);
    EXPECT_EQ(magentaInCorner(Frame{kW, kH, noIcon}), 0);
    for (int frame = 2; frame < kFrames; ++frame)
        EXPECT_EQ(draw(*late, without), noIcon) << "frame " << frame << " without the icon";
    EXPECT_EQ(draw(*late, withIcon), first) << "the icon first drawn after the warming up";
}

// A start-up screen: a backdrop over the whole screen, a disc and a title, no icons and no 3D scene.
void buildStartUpScreen(World& w) {
    ObjectId canvas = w.create("Canvas");
    Canvas c;
    c.referenceSize = Vec2(160, 120);
    attach(w, canvas, c);
    UiImage backdrop;
    backdrop.color = Vec4(0.2f, 0.4f, 0.8f, 1);
    backdrop.gradientTop = Vec4(0.5f, 0.8f, 1, 1);
    attach(w, addUi(w, canvas, {0.5f, 0.5f}, {0, 0}, {160, 120}), backdrop);
    UiImage disc;
    disc.color = Vec4(1, 0.9f, 0.5f, 1);
    disc.cornerRadius = 20;
    attach(w, addUi(w, canvas, {0.5f, 0.5f}, {40, 30}, {40, 40}), disc);
    UiText title;
    title.text = "Skyport";
    title.fontSize = 30;
    title.bold = true;
    title.outline = Vec4(0, 0, 0.3f, 1);
    attach(w, addUi(w, canvas, {0.5f, 0.5f}, {0, -10}, {150, 40}), title);
    w.commit(canvas);
}

TEST_F(WarmUpRender, AStartUpScreenWaitsOnlyForTheProgramItDrawsWithAndTheRestComeBeforeAMenu) {
    // The first frame is what the player waits for: it builds the UI program without icons and nothing
    // else. The frames after it build the icons' program and every scene program, drawing unseen: the
    // screen stays as it was.
    World startUp, menu;
    buildStartUpScreen(startUp);
    build(menu, true);
    auto r = freshRenderer();
    ASSERT_TRUE(r);
    std::vector<uint8_t> first = draw(*r, startUp);
    EXPECT_EQ(r->stats().uiPrograms, 1);
    EXPECT_EQ(r->stats().scenePrograms, 0);
    Frame f{kW, kH, first};
    EXPECT_GT(f.at(10, 110).b, 150) << "the backdrop shows";
    for (int frame = 2; frame <= kFrames; ++frame)
        EXPECT_EQ(draw(*r, startUp), first) << "frame " << frame << " of the start-up screen";
    EXPECT_EQ(r->stats().uiPrograms, 2) << "the icons' program is built before a screen with icons";
    EXPECT_EQ(r->stats().scenePrograms, 5);
    std::vector<uint8_t> withIcon = draw(*r, menu);
    EXPECT_GT(magentaInCorner(Frame{kW, kH, withIcon}), 100) << "the icon shows";
    EXPECT_EQ(r->stats().uiPrograms, 2);
}

TEST_F(WarmUpRender, AFrameThatComesBeforeTheWarmingUpIsDoneHasEveryProgramItNeeds) {
    // The warming up compiles the scene programs one a frame; a scene needing them all that comes first,
    // or after a few frames of it (a player who skips the start-up screen), draws as it does after it.
    World idle;
    build(idle, false);
    for (bool shadows : {false, true}) {
        World scene, skyOnly;
        buildWarmUpScene(scene, shadows, true); // lit and unlit solids, glass, the sky
        ObjectId root = skyOnly.create("Root");
        Environment env;
        env.shadows = shadows;
        addEnvironment(skyOnly, root, env);
        addCamera(skyOnly, root, {0, 2, 8}, {0, 2, 0});
        skyOnly.commit(root);
        auto warmed = freshRenderer();
        ASSERT_TRUE(warmed);
        for (int frame = 0; frame < kFrames + 8; ++frame)
            draw(*warmed, idle);
        std::vector<uint8_t> reference = draw(*warmed, scene), sky = draw(*warmed, skyOnly);
        int meshPixels = 0;
        for (size_t i = 0; i < reference.size(); i += 4)
            meshPixels += reference[i] != sky[i] || reference[i + 1] != sky[i + 1];
        EXPECT_GT(meshPixels, kW * kH / 4) << "the meshes cover much of the frame";
        for (int early : {0, 1, 2, 3, 5}) {
            auto r = freshRenderer();
            ASSERT_TRUE(r);
            for (int frame = 0; frame < early; ++frame)
                draw(*r, idle);
            EXPECT_EQ(draw(*r, scene), reference) << "after " << early << " frames, shadows " << shadows;
        }
    }
}

// The warming up builds every scene program, and there are few: each program built costs a software
// renderer about a megabyte. A scene without the sun's shadow draws with the same ones, told there is none
// (and draws as it should: see the test above).
TEST_F(WarmUpRender, TheWarmingUpBuildsTheFewProgramsEverySceneDrawsWith) {
    World idle, sunlit, shadowless;
    build(idle, false);
    buildWarmUpScene(sunlit, true, true);
    buildWarmUpScene(shadowless, false, true);
    auto r = freshRenderer();
    ASSERT_TRUE(r);
    for (int frame = 0; frame < kFrames + 8; ++frame)
        draw(*r, idle);
    // For no lamp, up to six and up to the most, the shadow maps' and the sky's.
    EXPECT_EQ(r->stats().scenePrograms, 5);
    draw(*r, sunlit);
    EXPECT_EQ(r->stats().scenePrograms, 5) << "a sunlit scene needs no more";
    draw(*r, shadowless);
    EXPECT_EQ(r->stats().scenePrograms, 5) << "nor one without shadows";
}

} // namespace
} // namespace sky::test
