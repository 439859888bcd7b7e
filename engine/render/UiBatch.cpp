#include "engine/render/UiBatch.h"

#include <algorithm>

namespace sky {

namespace {

constexpr float kEdge = 1;        // room around a shape for its antialiased edge
constexpr float kNoClip = 1e9f;   // a rectangle's right clip when it has none
constexpr float kShadowDrop = 5;  // reference pixels
constexpr float kShadowBlur = 12; // reference pixels
constexpr float kShadowAlpha = 0.3f;

Vec4 shaded(Vec4 c, float shade) {
    return Vec4(Vec3(c) * shade, c.a);
}

Vec2 pivotPoint(const World& world, const UiLayout::Element& e) {
    const GameObject* o = world.get(e.id);
    const RectTransform* rt = o ? o->get<RectTransform>() : nullptr;
    Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    // Layout pivots count y from the bottom; the screen counts from the top.
    return Vec2(e.rect.min.x + e.rect.size().x * pivot.x, e.rect.max.y - e.rect.size().y * pivot.y);
}

} // namespace

UiBatch::Look UiBatch::lookOf(const World& world, const UiLayout::Element& e) {
    const GameObject* o = world.get(e.id);
    Look parent;
    if (o && o->parent())
        if (auto it = looks_.find(o->parent()); it != looks_.end()) parent = it->second;
    Look look = parent;
    look.rotation = e.rotation;
    // The layout sums rotations down the tree; each element turns by its own share about its pivot,
    // carrying its children with it.
    float own = e.rotation - parent.rotation;
    Affine2 local;
    if (own != 0) local = Affine2::rotation(own, pivotPoint(world, e));
    const UiButton* b = o ? o->get<UiButton>() : nullptr;
    if (b && b->pressed) {
        local = Affine2::scaling(kPressedScale, e.rect.center()).then(local);
        look.shade *= kPressedShade;
    }
    look.place = local.then(parent.place);
    looks_[e.id] = look;
    return look;
}

void UiBatch::quad(const Look& look, Vec2 center, Vec2 half, Vec4 color, Vec4 color2, Vec4 params,
                   UiKind kind, int icon) {
    static const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    float k = float(int(kind) + icon);
    for (Vec2 c : corners)
        vertices_.push_back({look.place.apply(center + c * half), c * half, shaded(color, look.shade),
                             shaded(color2, look.shade), params, k});
}

void UiBatch::image(const Look& look, const UiLayout::Element& e, const UiImage& im) {
    Vec2 half = e.rect.size() * 0.5f, c = e.rect.center();
    float radius = std::min(im.cornerRadius * e.scale, std::min(half.x, half.y));
    if (im.shadow && im.color.a > 0) {
        float blur = kShadowBlur * e.scale;
        Vec4 shadow(0, 0, 0, kShadowAlpha * im.color.a);
        quad(look, c + Vec2(0, kShadowDrop * e.scale), half + blur, shadow, shadow, Vec4(half, radius, blur),
             UiKind::Shadow);
    }
    if (im.color.a > 0 || im.gradientTop.a > 0) {
        Vec4 top = im.gradientTop.a > 0 ? im.gradientTop : im.color;
        quad(look, c, half + kEdge, im.color, top, Vec4(half, radius, kNoClip), UiKind::Rect);
    }
    if (im.icon != Icon::None) {
        // On a plate the icon leaves a margin; on its own it fills the element.
        float iconHalf = std::min(half.x, half.y) * (im.color.a > 0 ? 0.6f : 0.95f);
        quad(look, c, Vec2(iconHalf + kEdge), im.iconColor, im.iconColor, Vec4(iconHalf, 0, 0, 0),
             UiKind::FirstIcon, int(im.icon));
    }
}

void UiBatch::slider(const Look& look, const UiLayout::Element& e, const UiSlider& s) {
    Vec2 half = e.rect.size() * 0.5f, c = e.rect.center();
    float radius = std::min(half.x, half.y);
    float span = s.maxValue - s.minValue;
    float t = span != 0 ? std::clamp((s.value - s.minValue) / span, 0.0f, 1.0f) : 0.0f;
    float fillEnd = -half.x + t * 2 * half.x; // in the bar's own coordinates
    quad(look, c, half + kEdge, s.background, s.background, Vec4(half, radius, kNoClip), UiKind::Rect);
    if (t > 0) quad(look, c, half + kEdge, s.fill, s.fill, Vec4(half, radius, fillEnd), UiKind::Rect);
    if (s.interactable) {
        float knob = half.y * 1.6f, blur = knob * 0.35f;
        Vec2 at(c.x + fillEnd, c.y);
        Vec4 shadow(0, 0, 0, 0.35f);
        quad(look, at + Vec2(0, knob * 0.15f), Vec2(knob + blur), shadow, shadow,
             Vec4(knob, knob, knob, blur), UiKind::Shadow);
        Vec4 white(1, 1, 1, 1);
        quad(look, at, Vec2(knob + kEdge), white, white, Vec4(knob, knob, knob, kNoClip), UiKind::Rect);
    }
}

void UiBatch::text(const Look& look, const UiLayout::Element& e, const UiText& t, const FontAtlas& atlas) {
    if (t.text.empty() || t.color.a <= 0) return;
    TextStyle style{t.fontSize * e.scale, t.align, t.wrap};
    if (style.pixelSize < 1) return;
    layoutText(atlas.face(t.bold), t.text, style, e.rect.size(), block_);
    float pxPerAtlas = style.pixelSize / FontAtlas::kEmPixels;
    // The outline can reach as far as the distance field does.
    float outline =
        t.outline.a > 0 ? std::min(style.pixelSize * 0.06f, FontAtlas::kPadding * pxPerAtlas * 0.8f) : 0;
    for (const TextQuad& q : block_.quads) {
        Vec2 uv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
        Vec2 p[4] = {q.min, {q.max.x, q.min.y}, q.max, {q.min.x, q.max.y}};
        for (int i = 0; i < 4; ++i)
            vertices_.push_back({look.place.apply(e.rect.min + p[i]), uv[i], shaded(t.color, look.shade),
                                 shaded(t.outline, look.shade), Vec4(pxPerAtlas, outline, 0, 0),
                                 float(UiKind::Glyph)});
    }
}

void UiBatch::build(const World& world, const UiLayout& layout, const FontAtlas& atlas) {
    vertices_.clear();
    looks_.clear();
    for (const auto& e : layout.elements()) {
        const GameObject* o = world.get(e.id);
        if (!o) continue;
        Look look = lookOf(world, e);
        if (o->get<Canvas>()) continue;
        if (const UiImage* im = o->get<UiImage>()) image(look, e, *im);
        if (const UiSlider* s = o->get<UiSlider>()) slider(look, e, *s);
        if (const UiText* t = o->get<UiText>()) text(look, e, *t, atlas);
    }
}

} // namespace sky
