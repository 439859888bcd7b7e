/*
 * Checks where the layout puts elements on screen, which button a tap reaches, and what a press
 * runs. Each test builds its tree under the fixture's canvas, commits it for a screen size and
 * then asks the layout or the pointers. Local y grows upwards while screen y grows downwards, so
 * expected positions are flipped between the two.
 */
#include "UiFixture.h"
#include "engine/core/ScriptType.h"

namespace sky::test {
namespace {

using UiLayoutFixture = UiFixture;

void expectRect(ScreenRect r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 0.01);
    EXPECT_NEAR(r.min.y, min.y, 0.01);
    EXPECT_NEAR(r.max.x, max.x, 0.01);
    EXPECT_NEAR(r.max.y, max.y, 0.01);
}

TEST_F(UiLayoutFixture, AnchorsStickToTheScreenCornersAtAnyAspect) {
    ObjectId tl = element("TL", {}, {0, 1}, {200, 100}, {20, -20});
    ObjectId br = element("BR", {}, {1, 0}, {200, 100}, {-20, 20});
    ObjectId mid = element("Mid", {}, {0.5f, 0.5f}, {400, 200});
    // The scale is the smaller of width / 1920 and height / 1080. For 2340 by 1080 the height
    // decides and gives 1; for 1080 by 1080 the width decides and gives 0.5625.
    struct Case {
        Vec2 screen;
        float scale;
    } cases[] = {{{1920, 1080}, 1}, {{960, 540}, 0.5f}, {{2340, 1080}, 1}, {{1080, 1080}, 0.5625f}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        commit(c.screen);
        float s = c.scale;
        expectRect(rect(tl), Vec2(20 * s, 20 * s), Vec2(220 * s, 120 * s));
        expectRect(rect(br), c.screen - Vec2(220 * s, 120 * s), c.screen - Vec2(20 * s, 20 * s));
        expectRect(rect(mid), c.screen / 2.0f - Vec2(200 * s, 100 * s),
                   c.screen / 2.0f + Vec2(200 * s, 100 * s));
    }
}

TEST_F(UiLayoutFixture, StretchChildrenFillTheirParentAndOffScreenIsOffScreen) {
    ObjectId panel = element("Panel", {}, {0.5f, 0.5f}, {600, 400});
    ObjectId fill = w.create("Fill", panel);
    auto& r = engine.add<RectTransform>(fill);
    r.anchorMin = Vec2(0);
    r.anchorMax = Vec2(1);
    // On a stretched axis the size is added to the span between the anchors: 600 - 40 leaves 560
    // wide, from 680 to 1240.
    r.size = Vec2(-40, -40); // inset by 20 on each side
    ObjectId away = element("Away", {}, {0.5f, 0.5f}, {300, 100}, {0, -2000});
    commit({1920, 1080});
    expectRect(rect(fill), Vec2(680, 360), Vec2(1240, 720));
    EXPECT_GT(rect(away).min.y, 1080) << "a local y of -2000 is below the screen";
}

TEST_F(UiLayoutFixture, TapsReachTheTopMostActiveButton) {
    ObjectId under = button("Under", {}, {0.5f, 0.5f}, {400, 400});
    ObjectId over = button("Over", {}, {0.5f, 0.5f}, {200, 200});
    ObjectId icon = element("Icon", over, {0.5f, 0.5f}, {50, 50});
    engine.add<UiImage>(icon).icon = Icon::Play;
    // Covers x 150 to 250 and y 830 to 930 on screen, wholly under the panel, so (200, 880) tells
    // whether the panel blocks the tap.
    ObjectId behind = button("Behind", {}, {0, 0}, {100, 100}, {150, 150});
    ObjectId panel = element("Panel", {}, {0, 0}, {300, 300}); // bottom-left, drawn over Behind
    engine.add<UiImage>(panel);
    ObjectId onTop = button("OnTop", {}, {0, 0}, {100, 100}, {10, 10});
    commit({1920, 1080});
    EXPECT_EQ(layout.hitTest(w, {960, 540}), over) << "the icon's tap bubbles up to its button";
    EXPECT_EQ(layout.hitTest(w, {960 - 150, 540}), under);
    EXPECT_EQ(layout.hitTest(w, {50, 1030}), onTop) << "drawn after the panel, on top of it";
    EXPECT_FALSE(layout.hitTest(w, {200, 880})) << "the panel covers the button drawn before it";
    // The flag counts at the next hitTest without a new layout, whereas the switch of activity
    // below is followed by a compute.
    w.at(panel).get<UiImage>()->taps = false;
    EXPECT_EQ(layout.hitTest(w, {200, 880}), behind) << "a panel that takes no taps lets them through";
    w.at(panel).get<UiImage>()->taps = true;
    w.setActive(over, false);
    layout.compute(w, {1920, 1080});
    EXPECT_EQ(layout.hitTest(w, {960, 540}), under) << "inactive objects take no taps";
    EXPECT_FALSE(layout.find(over)) << "and are not drawn";
    w.at(under).get<UiButton>()->interactable = false;
    EXPECT_FALSE(layout.hitTest(w, {960, 540}));
    EXPECT_FALSE(layout.hitTest(w, {10, 10})) << "nothing there";
}

TEST_F(UiLayoutFixture, ATapRunsOnReleaseInsideTheButtonOnly) {
    ObjectId b = button("B", {}, {0.5f, 0.5f}, {200, 200});
    commit({1920, 1080});
    UiPointers pointers;
    pointers.down(w, layout, 1, {960, 540});
    EXPECT_TRUE(w.at(b).get<UiButton>()->pressed) << "pressed look while held";
    // The release only returns the button; running its operation is a separate step, runButton.
    EXPECT_EQ(pointers.up(w, layout, 1, {960, 540}), w.at(b).get<UiButton>());
    EXPECT_FALSE(w.at(b).get<UiButton>()->pressed);
    pointers.down(w, layout, 2, {960, 540});
    EXPECT_EQ(pointers.up(w, layout, 2, {100, 100}), nullptr) << "dragged off before release";
    EXPECT_EQ(pointers.up(w, layout, 3, {960, 540}), nullptr) << "a pointer that never went down";
}

class Counter : public ScriptOf<Counter> {
  public:
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type =
            ScriptTypeBuilder<Counter>("Counter").op("Count", &Counter::Count).build();
        return type;
    }
    // Shared by every Counter, so a press that wrongly reached the script in the reused slot would
    // raise it too.
    inline static int count = 0;
    void Count() { ++count; }
};

// A button names its script's object and operation; the script is found at each press, so a press
// after that object is gone (and its slot taken by another) does nothing.
TEST_F(UiLayoutFixture, AButtonWhoseScriptIsGoneDoesNothing) {
    ObjectId b = button("B", {}, {0.5f, 0.5f}, {200, 200});
    ObjectId holder = w.create("Holder");
    engine.add<Counter>(holder);
    UiButton& button = *w.at(b).get<UiButton>();
    button.target = holder;
    button.op = Counter::scriptTypeInfo().findOp("Count");
    w.commit(holder);
    commit({1920, 1080});
    // A static outlives a test, so it is cleared before counting.
    Counter::count = 0;
    runButton(w, button);
    EXPECT_EQ(Counter::count, 1);
    w.destroy(holder);
    w.flushDestroyed();
    ObjectId taker = w.create("Taker");
    engine.add<Counter>(taker);
    w.commit(taker);
    // Without the same slot the test would prove nothing: the old id has to be told apart from the
    // new one by more than its index.
    ASSERT_EQ(taker.index, holder.index) << "the slot was taken by a new object";
    runButton(w, button);
    EXPECT_EQ(Counter::count, 1);
    EXPECT_EQ(boundScript(w, button), nullptr);
}

} // namespace
} // namespace sky::test
