#include "GlFixture.h"
#include "engine/data/SceneFiles.h"

namespace sky::test {
namespace {

// A scene file read by the game's loader draws as the file says: the loader's components and defaults
// are the ones the renderer understands.
class SceneFileRender : public GlTest {};

TEST_F(SceneFileRender, ASceneFileDrawsItsSkyGroundPrefabAndHud) {
    Engine engine;
    ComponentParsers parsers;
    addBuiltinParsers(parsers);
    SceneFiles files(std::string(SKYPORT_SOURCE_DIR) + "/tests/render/scenes", parsers);
    ASSERT_EQ(files.load(engine, "LoadedScene"), "");
    Frame f = render(engine.world(), 320, 180);

    Vec3 crate = f.at(160, 90);
    EXPECT_GT(crate.r, 120) << "the red crate from the prefab, in the middle";
    EXPECT_LT(std::max(crate.g, crate.b), 40);
    Vec3 sky = f.at(300, 2);
    EXPECT_GT(sky.b, sky.r + 40) << "near the top the sky is the file's blue";
    Vec3 ground = f.at(160, 176);
    EXPECT_GT(ground.g, std::max(ground.r, ground.b) + 60) << "the green ground below the horizon";

    // The panel spans (40,40)-(640,340) of the 1920x1080 canvas: (7,7)-(106,56) here.
    Vec3 panel = f.at(10, 10);
    EXPECT_GT(panel.b, 180) << "the blue panel at the top left";
    EXPECT_LT(panel.r, 60);
    int white = 0, whiteOutside = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (glm::all(glm::greaterThan(f.at(x, y), Vec3(220))))
                ++(x < 110 && y < 60 ? white : whiteOutside);
    EXPECT_GT(white, 40) << "the white label in the panel";
    EXPECT_EQ(whiteOutside, 0);
}

} // namespace
} // namespace sky::test
