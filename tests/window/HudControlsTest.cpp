#include <gtest/gtest.h>

#include "../flow/GameFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiBatch.h"

namespace sky::test {
namespace {

struct HudControls : GameFixture {};

// The wheel's plate and its picture, as drawn: the centres of the quads that reach its half size.
std::vector<Vec2> wheelQuadCentres(const std::vector<UiVertex>& v, float half) {
    std::vector<Vec2> centres;
    for (size_t q = 0; q + 3 < v.size(); q += 4) {
        bool plate = v[q].kind == float(UiKind::Rect) && std::abs(v[q].params.x - half) < 0.5f &&
                     std::abs(v[q].params.y - half) < 0.5f;
        bool picture = v[q].kind == float(int(UiKind::FirstIcon) + int(Icon::Wheel));
        if (!plate && !picture) continue;
        Vec2 sum(0);
        for (size_t i = q; i < q + 4; ++i)
            sum += v[i].position;
        centres.push_back(sum / 4.0f);
    }
    return centres;
}

// A turned steering wheel stays where it stands: its plate and picture turn about the middle of the
// place the player grabs, at any angle, however the scene anchors it.
TEST_F(HudControls, TheSteeringWheelTurnsInItsPlace) {
    run("set CurrentLevel 1");
    run("load MainGameScene");
    frames(1);
    World& w = game->engine().world();
    ObjectId wheel = w.find("SteeringWheel");
    ASSERT_TRUE(wheel);
    FontAtlas atlas;
    std::string error;
    Renderer::Desc fonts;
    ASSERT_TRUE(atlas.build(fonts.fontRegular, fonts.fontBold, error)) << error;
    for (float degrees : {0.0f, -90.0f, 135.0f}) {
        w.setLocalRotation(wheel, quatFromYawPitchRoll(Vec3(0, 0, degrees)));
        game->layoutUi(Vec2(1920, 1080));
        const UiLayout::Element* e = game->layout().find(wheel);
        ASSERT_NE(e, nullptr);
        UiBatch batch;
        batch.build(w, game->layout(), atlas);
        std::vector<Vec2> centres = wheelQuadCentres(batch.vertices(), e->rect.size().x * 0.5f);
        ASSERT_EQ(centres.size(), 2u) << "the plate and the picture";
        for (Vec2 c : centres) {
            EXPECT_NEAR(c.x, e->rect.center().x, 1.0f) << degrees << " degrees";
            EXPECT_NEAR(c.y, e->rect.center().y, 1.0f) << degrees << " degrees";
        }
    }
}

} // namespace
} // namespace sky::test
