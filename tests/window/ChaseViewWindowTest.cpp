#include <gtest/gtest.h>

#include <cstdlib>

#include "../flow/GameFixture.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneSnapshot.h"
#include "scripts/gameplay/LevelInPlay.h"

namespace sky::test {
namespace {

constexpr int kW = 640, kH = 360;

// The real gameplay scene, headless, drawn by the game's renderer into a hidden window.
struct ChaseView : GameFixture {
    OffscreenContext context;
    std::unique_ptr<Renderer> renderer;

    void SetUp() override {
        GameFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "no DISPLAY: run under run-under-xvfb.sh";
        std::string error;
        ASSERT_TRUE(context.open(error)) << error;
        renderer = Renderer::create(Renderer::Desc{}, error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override {
        renderer.reset();
        GameFixture::TearDown();
    }
    World& world() { return game->engine().world(); }
    ObjectId bus() { return LevelInPlay::of(game->engine().slots()).bus; }

    // A walker of a colour nothing else in town has, standing `ahead` metres in front of the bus's nose
    // on its lane, the height and width of the town's pedestrians.
    ObjectId walker = {};
    void standWalkerAhead(float ahead) {
        World& w = world();
        if (!walker) {
            walker = w.create("ProbeWalker");
            auto& m = static_cast<MeshRenderer&>(w.attach(walker, std::make_unique<MeshRenderer>()));
            m.shape = Shape::Capsule;
            m.size = Vec3(0.5f, 1.75f, 0.5f);
            m.offset = Vec3(0, 0.875f, 0);
            m.material.color = Vec3(1, 0, 1);
            m.material.emissive = Vec3(1, 0, 1);
            w.commit(walker);
        }
        const Collider& box = *w.at(bus()).get<Collider>();
        Transform t = w.drawTransform(bus());
        float nose = box.center.z - 0.5f * box.size.z;
        w.setLocalPosition(walker, t.position + t.rotation * Vec3(0, 0, nose - ahead));
    }
    std::vector<uint8_t> draw() {
        Vec2 size(kW, kH);
        game->layoutUi(size);
        renderer->render(world(), game->layout(), size);
        return renderer->readPixels(size);
    }
    int walkerPixels(const std::vector<uint8_t>& rgba) {
        int n = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (rgba[i] > 200 && rgba[i + 1] < 90 && rgba[i + 2] > 200) ++n;
        return n;
    }
    // How far the bus's box reaches out of the picture (pixels; 0 when it is wholly on screen).
    float busOutside() {
        World& w = world();
        ObjectId cam = pickCamera(w);
        EXPECT_EQ(w.at(cam).name(), "DriveCamera");
        CameraView v = cameraView(w, cam, float(kW) / kH);
        const Collider& box = *w.at(bus()).get<Collider>();
        Mat4 m = w.drawMatrix(bus());
        float out = 0;
        for (int c = 0; c < 8; ++c) {
            Vec3 corner = box.center + 0.5f * box.size * Vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
            Vec4 clip = v.viewProjection * m * Vec4(corner, 1);
            if (clip.w <= 0) return 1e9f;
            Vec2 p((clip.x / clip.w * 0.5f + 0.5f) * kW, (0.5f - clip.y / clip.w * 0.5f) * kH);
            out = std::max({out, -p.x, p.x - kW, -p.y, p.y - kH});
        }
        return out;
    }
};

// Each of the six buses, standing and at speed on level 1's first street: a walker on the crossing
// 25 m ahead of the nose shows in the picture (not hidden by the bus, the HUD or the frame's edge), and
// the whole bus is on screen.
TEST_F(ChaseView, AWalkerTwentyFiveMetresAheadAndTheWholeBusAreInView) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("Bus" + std::to_string(n));
        ASSERT_EQ(run("set CurrentLevel 1"), "ok");
        ASSERT_EQ(run("set CurrentBus " + std::to_string(n)), "ok");
        boot("MainGameScene");
        ASSERT_EQ(run("wait 2.2"), "ok"); // the level comes on after a second, its help page after two
        walker = {};
        run("press HelpOKBtn"); // level 1 opens with its help page over the road
        frames(60);
        ASSERT_TRUE(world().valid(bus()));
        ASSERT_EQ(world().at(bus()).name(), "Bus" + std::to_string(n));
        standWalkerAhead(25);
        EXPECT_GT(walkerPixels(draw()), 12) << "standing";
        EXPECT_LE(busOutside(), 0) << "standing";
        ASSERT_EQ(run("drive 1 0 0"), "ok");
        for (int f = 0; f < 600 && std::stof(run("speed Bus" + std::to_string(n))) <= 27; f += 20)
            frames(20); // the gentlest bus takes longest to get there
        ASSERT_EQ(run("drive off"), "ok");
        ASSERT_GT(std::stof(run("speed Bus" + std::to_string(n))), 25) << "under way";
        standWalkerAhead(25);
        EXPECT_GT(walkerPixels(draw()), 12) << "at speed";
        EXPECT_LE(busOutside(), 0) << "at speed";
    }
}

} // namespace
} // namespace sky::test
