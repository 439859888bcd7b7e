/*
 * Renders canvases and compares the pixels with the rectangles that the layout computes for the
 * same world and frame size. Most tests work on a canvas shown at a quarter of its size, so 400
 * canvas units are 100 pixels, while the icon tests use a canvas that matches the screen one to
 * one. A test builds its elements, commits the canvas once and renders; several then change a
 * component in place and render again without a commit, so the two frames differ by that change
 * alone. Screen y grows downwards, so min.y is an element's top.
 */
#include "GlFixture.h"

#include "engine/render/UiBatch.h"
#include "engine/ui/UiLayout.h"

namespace sky::test {
namespace {

// The UI over a camera-less scene (sky only), on a 1920x1080 canvas shown at 480x270 (a quarter).
class UiRender : public GlTest {
  protected:
    static constexpr int kW = 480, kH = 270;
    World w;
    ObjectId canvas = addCanvas(w);

    // Runs the layout afresh at the frame's size, so the result is in pixels and can be set
    // against frame coordinates. The element must be part of the layout, as the result of find is
    // used without a check. The rectangle is returned by value, since the layout ends with the
    // call.
    ScreenRect rectOf(ObjectId id, int width = kW, int height = kH) {
        UiLayout l;
        l.compute(w, Vec2(float(width), float(height)));
        return l.find(id)->rect;
    }
    // Position and size are in canvas units, and an empty parent means the canvas itself. The
    // caller commits, after adding whatever else the test needs.
    ObjectId image(Vec2 position, Vec2 size, Vec4 color, ObjectId parent = {}) {
        ObjectId id = addUi(w, parent ? parent : canvas, {0.5f, 0.5f}, position, size);
        UiImage im;
        im.color = color;
        attach(w, id, im);
        return id;
    }
};

// A positive margin shrinks the rectangle and a negative one grows it. Calling it with 1 and -1
// leaves a band along the edge that belongs to neither side, where smoothed pixels may have a
// mixed colour.
bool inside(const ScreenRect& r, float x, float y, float margin) {
    return x >= r.min.x + margin && x <= r.max.x - margin && y >= r.min.y + margin && y <= r.max.y - margin;
}

TEST_F(UiRender, ImageFillsItsLayoutRectangleAndNothingElse) {
    Vec3 green(0.1f, 0.8f, 0.3f);
    ObjectId id = image({200, -100}, {400, 300}, Vec4(green, 1));
    w.commit(canvas);
    Frame f = render(w, kW, kH);
    ScreenRect r = rectOf(id);
    ASSERT_NEAR(r.size().x, 100, 0.01f);
    int in = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Pixels are judged at their centres, half a pixel in from their corner.
            float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            float d = distance255(f.at(x, y), to255(green));
            if (inside(r, cx, cy, 1)) {
                ASSERT_LT(d, 3) << x << "," << y;
                ++in;
            } else if (!inside(r, cx, cy, -1)) {
                ASSERT_GT(d, 40) << x << "," << y;
            }
        }
    // The rectangle is 100 by 75 pixels, and 98 by 73 without one pixel at each side. This shows
    // that the loop did test the inside and did not pass for want of pixels.
    EXPECT_GT(in, 98 * 73);
    EXPECT_EQ(renderer().stats().uiQuads, 1);
    EXPECT_EQ(renderer().stats().drawCalls, 2) << "the sky and the UI";
}

TEST_F(UiRender, AScreenFillingBackdropLeavesOutTheSceneOnlyWhereNothingOfItCouldShow) {
    // A box before a camera, behind a backdrop: only an opaque, square-cornered one over the whole screen
    // hides every pixel of the scene, and then the frame draws the UI alone.
    ObjectId root = w.create("Root");
    addCamera(w, root, {0, 1, 6}, {0, 1, 0});
    addMesh(w, root, "Box", {0, 1, 0}, mesh(Shape::Box, Vec3(1.5f), Vec3(0.9f, 0.1f, 0.1f)));
    w.commit(root);
    Vec3 blue(0.1f, 0.3f, 0.8f);
    ObjectId backdrop = image({0, 0}, {1920, 1080}, Vec4(blue, 1));
    w.commit(canvas);
    // Sizes are in canvas units: 1916 wide gives 479 of the 480 pixels, which is enough to need
    // the scene again. Each of the last three cases breaks just one of the conditions for hiding
    // it.
    struct Case {
        const char* name;
        Vec2 size;
        float alpha, radius;
        bool hides;
    } cases[] = {
        {"the whole screen", {1920, 1080}, 1, 0, true}, {"larger than the screen", {2400, 1200}, 1, 0, true},
        {"a pixel short", {1916, 1080}, 1, 0, false},   {"see-through", {1920, 1080}, 0.95f, 0, false},
        {"round corners", {1920, 1080}, 1, 20, false},
    };
    for (const Case& c : cases) {
        w.at(backdrop).get<RectTransform>()->size = c.size;
        UiImage& im = *w.at(backdrop).get<UiImage>();
        im.color.a = c.alpha;
        im.cornerRadius = c.radius;
        Frame f = render(w, kW, kH);
        int calls = renderer().stats().drawCalls;
        // A single call means the UI alone was drawn; a scene behind it adds at least one more.
        EXPECT_EQ(calls == 1, c.hides) << c.name << ": " << calls << " draw calls";
        // In the other cases some scene may show through or beside the backdrop, so its colour is
        // not checked.
        if (!c.hides) continue;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_LT(distance255(f.at(x, y), to255(blue)), 3) << c.name << " at " << x << "," << y;
    }
}

TEST_F(UiRender, RoundedCornersGradientAndShadow) {
    ObjectId id = image({0, 0}, {800, 400}, Vec4(0.1f, 0.2f, 0.9f, 1));
    UiImage& im = *w.at(id).get<UiImage>();
    im.cornerRadius = 100;
    im.gradientTop = Vec4(0.9f, 0.1f, 0.1f, 1);
    w.commit(canvas);
    Frame flat = render(w, kW, kH, ".flat");
    // The shadow is the one thing that changes between the frames, so a difference at the same
    // pixel is due to it.
    im.shadow = true;
    Frame f = render(w, kW, kH, ".shadow");
    ScreenRect r = rectOf(id);
    int cx = int(r.center().x);
    Vec3 top = f.at(cx, int(r.min.y) + 3), bottom = f.at(cx, int(r.max.y) - 3);
    EXPECT_GT(top.r, top.b + 100) << "the gradient starts at its top colour";
    EXPECT_GT(bottom.b, bottom.r + 100) << "and ends at the image colour";
    // A radius of 100 units is 25 pixels. This pixel's centre lies about 30 pixels from the centre
    // of the corner's arc, so it is outside the rounded shape though inside the rectangle.
    Vec3 corner = flat.at(int(r.min.x) + 3, int(r.min.y) + 3);
    EXPECT_GT(corner.b, corner.r + 50) << "the corner is cut round: sky, not the red top";
    // Both rows are just outside the rectangle, where the image itself covers nothing and only the
    // shadow can darken the sky.
    int below = int(r.max.y) + 1, above = int(r.min.y) - 3;
    EXPECT_LT(brightness(f.at(cx, below)), brightness(flat.at(cx, below)) - 15) << "the shadow falls below";
    EXPECT_NEAR(brightness(f.at(cx, above)), brightness(flat.at(cx, above)), 2) << "and hardly above";
}

TEST_F(UiRender, LoadingTextIsWhiteInsideItsRectangleOnly) {
    ObjectId panel = image({0, 0}, {1400, 400}, Vec4(0.1f, 0.1f, 0.15f, 1));
    ObjectId label = addUi(w, panel, {0.5f, 0.5f}, {0, 0}, {1000, 200});
    UiText t;
    t.text = "LOADING...";
    t.fontSize = 120;
    attach(w, label, t);
    w.commit(canvas);
    Frame f = render(w, kW, kH);
    ScreenRect r = rectOf(label);
    // Starts inside out, so the first white pixel sets both corners. The upper corner takes x + 1
    // and y + 1 to reach the pixel's far edge; without that the height would come out one short.
    Vec2 lo(1e9f), hi(-1e9f);
    int white = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Vec3 c = f.at(x, y);
            if (std::min({c.r, c.g, c.b}) < 230) continue; // the default sky is pale, not white
            ASSERT_TRUE(inside(r, float(x) + 0.5f, float(y) + 0.5f, 0))
                << "white outside the text at " << x << "," << y;
            ++white;
            lo = glm::min(lo, Vec2(x, y));
            hi = glm::max(hi, Vec2(x + 1, y + 1));
        }
    EXPECT_GT(white, 400);
    EXPECT_NEAR((lo.x + hi.x) / 2, r.center().x, 2) << "centred";
    EXPECT_NEAR((lo.y + hi.y) / 2, r.center().y, 2) << "and vertically centred";
    // A font size of 120 units is 30 pixels, and capitals 0.73 of that are 21.9 pixels high. The
    // text has no letter that goes below the baseline, which would add to the height.
    EXPECT_NEAR(hi.y - lo.y, 30 * 0.73f, 2) << "capitals of a 30 px font";
    EXPECT_EQ(renderer().stats().drawCalls, 2) << "image and text in one UI call";
}

TEST_F(UiRender, OutlineRingsTheLetters) {
    ObjectId label = addUi(w, canvas, {0.5f, 0.5f}, {0, 0}, {1600, 300});
    UiText t;
    t.text = "GO";
    t.fontSize = 200;
    t.color = Vec4(1, 1, 1, 1);
    attach(w, label, t);
    w.commit(canvas);
    // Counts strongly red pixels. White letters fail on green and blue, so without an outline the
    // count is zero.
    auto count = [](const Frame& f) {
        int n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                n += f.at(x, y).r > 150 && f.at(x, y).g < 60 && f.at(x, y).b < 60;
        return n;
    };
    EXPECT_EQ(count(render(w, kW, kH, ".plain")), 0);
    w.at(label).get<UiText>()->outline = Vec4(1, 0, 0, 1);
    EXPECT_GT(count(render(w, kW, kH, ".outlined")), 150);
}

TEST_F(UiRender, PressedButtonIsDarkerAndSmaller) {
    ObjectId id = image({0, 0}, {800, 400}, Vec4(0.2f, 0.6f, 1.0f, 1));
    // The reference is kept to press the button after the commit, with no need to look it up
    // again.
    UiButton& b = attach(w, id, UiButton{});
    w.commit(canvas);
    ScreenRect r = rectOf(id);
    // Measured on the button at rest. The pixel's centre is about 2.5 pixels in from the left
    // edge, so the pressed button has to draw in by more than that on this side to uncover it.
    int edgeX = int(r.min.x) + 2, midY = int(r.center().y);
    Frame up = render(w, kW, kH, ".up");
    b.pressed = true;
    Frame down = render(w, kW, kH, ".down");
    Vec3 c0 = up.at(r.center()), c1 = down.at(r.center());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c1[i], c0[i] * UiBatch::kPressedShade, 3) << "channel " << i;
    EXPECT_LT(distance255(up.at(edgeX, midY), c0), 3);
    EXPECT_GT(distance255(down.at(edgeX, midY), c1), 40) << "the pressed button pulled in from its edge";
}

TEST_F(UiRender, RotationTurnsAnElementAndItsChildrenAboutItsPivot) {
    ObjectId bar = image({0, 0}, {600, 60}, Vec4(1, 1, 1, 1));
    w.setLocalRotation(bar, quatFromYawPitchRoll(Vec3(0, 0, 45)));
    image({200, 0}, {40, 40}, Vec4(1, 0, 0, 1), bar);
    w.commit(canvas);
    Frame f = render(w, kW, kH);
    // The bar turns about its middle, so this point is the same whether it is turned or not.
    Vec2 c = rectOf(bar).center();
    auto isWhite = [&](Vec2 p) { return std::min({f.at(p).r, f.at(p).g, f.at(p).b}) > 240; };
    // A point 25 pixels along the turned bar, split equally over x and y. The bar reaches 75
    // pixels from its centre and the red child sits around 50, so the bar's own white is seen
    // here.
    const float d = 25 * 0.7071f;
    EXPECT_TRUE(isWhite(c + Vec2(d, -d))) << "counter-clockwise: the right end goes up";
    EXPECT_FALSE(isWhite(c + Vec2(d, d)));
    // Level with the centre and 60 pixels out: an unturned bar would cover it, but the turned one
    // passes about 42 pixels away.
    EXPECT_FALSE(isWhite(c + Vec2(60, 0)));
    // The child is 200 units, or 50 pixels, along its parent, so at 45 degrees it moves about 35
    // pixels right and 35 up.
    Vec3 child = f.at(c + Vec2(50 * 0.7071f, -50 * 0.7071f));
    EXPECT_GT(child.r, 200);
    EXPECT_LT(child.g, 60) << "the child turned with its parent";
}

// The fraction is the share of the bar expected to be filled, from 0 to 1: for 17.5 in a range of
// 10 to 20 it is 7.5 / 10 = 0.75. Values outside the range are expected to stop at 0 or 1.
struct SliderCase {
    const char* name;
    float minValue, maxValue, value, fraction;
};
// GoogleTest finds this by argument lookup and shows the case's name in its output in place of the
// struct's raw bytes.
void PrintTo(const SliderCase& c, std::ostream* os) {
    *os << c.name;
}

class SliderRender : public UiRender, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderRender, FillsFromMinimumToValue) {
    const SliderCase& c = GetParam();
    ObjectId id = addUi(w, canvas, {0.5f, 0.5f}, {0, 0}, {1000, 80});
    UiSlider s;
    s.minValue = c.minValue;
    s.maxValue = c.maxValue;
    s.value = c.value;
    s.fill = Vec4(1, 0.2f, 0.2f, 1);
    s.background = Vec4(0.1f, 0.1f, 0.6f, 1);
    attach(w, id, s);
    w.commit(canvas);
    Frame f = render(w, kW, kH);
    ScreenRect r = rectOf(id);
    auto isFill = [&](float t) {
        Vec3 p = f.at(int(r.min.x + t * r.size().x), int(r.center().y));
        return p.r > 200 && p.b < 100;
    };
    auto isBack = [&](float t) {
        Vec3 p = f.at(int(r.min.x + t * r.size().x), int(r.center().y));
        return p.b > 120 && p.r < 60;
    };
    // Samples within 0.03 of the fill's end, 7.5 of the bar's 250 pixels, are left unjudged. At
    // 0.75, the sample at 0.7 must be fill and the one at 0.94 background; at 0 or 1 all five must
    // agree.
    for (float t : {0.06f, 0.2f, 0.45f, 0.7f, 0.94f}) {
        if (t < c.fraction - 0.03f) {
            EXPECT_TRUE(isFill(t)) << "at " << t;
        } else if (t > c.fraction + 0.03f) {
            EXPECT_TRUE(isBack(t)) << "at " << t;
        }
    }
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Ui, SliderRender,
                         ::testing::Values(SliderCase{"quarter", 0, 1, 0.25f, 0.25f},
                                           SliderCase{"offsetRange", 10, 20, 17.5f, 0.75f},
                                           SliderCase{"belowMinimum", 0, 1, -3, 0},
                                           SliderCase{"aboveMaximum", 0, 1, 5, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// Icons on a 128x128 screen with a canvas of the same size: one pixel per reference pixel.
class IconRender : public GlTest {
  protected:
    // Gives a mask of 128 by 128 entries, row by row, true where the icon's magenta shows. The
    // image's own colour is fully transparent, so its rectangle adds nothing to the mask. Each
    // call has a world of its own and leaves nothing behind for the next icon.
    std::vector<bool> draw(Icon icon) {
        World w;
        ObjectId canvas = w.create("Canvas");
        Canvas c;
        c.referenceSize = Vec2(128);
        attach(w, canvas, c);
        ObjectId id = addUi(w, canvas, {0.5f, 0.5f}, {0, 0}, {100, 100});
        UiImage im;
        im.color = Vec4(0);
        im.icon = icon;
        im.iconColor = Vec4(1, 0, 1, 1);
        attach(w, id, im);
        w.commit(canvas);
        Frame f = render(w, 128, 128, ("." + std::to_string(int(icon))).c_str());
        std::vector<bool> mask;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                Vec3 p = f.at(x, y);
                mask.push_back(p.r > 150 && p.b > 150 && p.g < 100);
            }
        return mask;
    }
};

int count(const std::vector<bool>& m) {
    return int(std::count(m.begin(), m.end(), true));
}
// Both masks must have the same size, as the length of the first one bounds the loop.
int differ(const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}
// Swaps left and right: column 0 takes column 127 and so on. The icon's rectangle is centred on
// the screen, so a mirrored icon still lines up with its partner.
std::vector<bool> mirrored(const std::vector<bool>& m) {
    std::vector<bool> out(m.size());
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            out[size_t(y * 128 + x)] = m[size_t(y * 128 + 127 - x)];
    return out;
}

TEST_F(IconRender, EveryIconDrawsItsOwnShapeInsideItsRectangle) {
    // Indexed by the icon's number, so slot 0 stays empty. Arrow is taken as the last icon: one
    // numbered after it would not be tested here.
    std::vector<std::vector<bool>> masks(int(Icon::Arrow) + 1);
    for (int i = 1; i <= int(Icon::Arrow); ++i) {
        masks[i] = draw(Icon(i));
        EXPECT_GT(count(masks[i]), 600) << "icon " << i << " draws";
        // The rectangle covers pixels 14 to 113. The check allows one more on each side, 13 and
        // 114, for a smoothed edge.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (x < 13 || x > 114 || y < 13 || y > 114) {
                    ASSERT_FALSE(masks[i][size_t(y * 128 + x)]) << "icon " << i;
                }
        // Compares with the icons drawn so far, which covers each pair once.
        for (int j = 1; j < i; ++j)
            EXPECT_GT(differ(masks[i], masks[j]), 200) << "icons " << i << " and " << j;
    }
    // Up to 59 pixels may differ, as the edges of a shape and its mirror image need not round to
    // the same pixels.
    EXPECT_LT(differ(masks[int(Icon::Back)], mirrored(masks[int(Icon::Next)])), 60);
    EXPECT_LT(differ(masks[int(Icon::Left)], mirrored(masks[int(Icon::Right)])), 60);
    EXPECT_EQ(count(draw(Icon::None)), 0);
}

} // namespace
} // namespace sky::test
