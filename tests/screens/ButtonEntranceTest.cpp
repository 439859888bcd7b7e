#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "scripts/screens/ButtonEntrance.h"

namespace sky::test {
namespace {

// A screen that brings two buttons in on its first frame, one on each axis.
class TwoButtons : public ScriptOf<TwoButtons, ScreenScript> {
  public:
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type = ScriptTypeBuilder<TwoButtons>("TwoButtons").build();
        return type;
    }
    ObjectId down, right;
    void start() override {
        buttonEntrance(down, AxisY, -2000, 0.1);
        buttonEntrance(right, AxisX, 2000, 1.6);
    }
};

struct ButtonEntranceTest : ::testing::Test {
    static constexpr double kFrame = 1.0 / 60;
    Engine engine;
    World& w = engine.world();
    ObjectId panel = w.create("Panel"), down = w.create("Down", panel), right = w.create("Right", panel);
    const Vec3 downRest{120, -300, 0}, rightRest{-400, 250, 0};
    Vec3 at(ObjectId id) { return w.at(id).localPosition(); }
    void SetUp() override {
        w.setLocalPosition(panel, Vec3(960, 540, 0)); // the buttons move in their parent's coordinates
        w.setLocalPosition(down, downRest);
        w.setLocalPosition(right, rightRest);
        w.commit(panel);
        auto& screen = engine.add<TwoButtons>(panel);
        screen.down = down;
        screen.right = right;
    }
};

TEST_F(ButtonEntranceTest, ButtonsJumpOffOnOneAxisWaitTheirTurnAndSpringBackExactly) {
    engine.frame(kFrame); // the screen's first frame requests both entrances
    EXPECT_EQ(at(down), Vec3(downRest.x, -2000, downRest.z)) << "only y jumps";
    EXPECT_EQ(at(right), Vec3(2000, rightRest.y, rightRest.z)) << "only x jumps";
    // Each waits its own delay where it was thrown.
    for (int i = 0; i < 5; ++i)
        engine.frame(kFrame);
    EXPECT_EQ(at(down).y, -2000) << "0.1 s";
    float beyond = -2000;
    for (int i = 0; i < 48; ++i) { // through 0.9 s: past the end of the first, 0.1 + 0.7 s
        engine.frame(kFrame);
        beyond = std::max(beyond, at(down).y);
        EXPECT_EQ(at(down).x, downRest.x);
    }
    EXPECT_GT(beyond, downRest.y) << "the spring overshoots the resting place";
    EXPECT_EQ(at(down), downRest) << "and ends exactly on it";
    EXPECT_EQ(at(right).x, 2000) << "the second still waits its 1.6 s";
    for (int i = 0; i < 90; ++i)
        engine.frame(kFrame);
    EXPECT_EQ(at(right), rightRest);
}

} // namespace
} // namespace sky::test
