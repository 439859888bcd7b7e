#include "engine/render/UiBatch.h"

#include <algorithm>

namespace sky {

namespace {

constexpr float kEdge = 1;        // room around a shape for its antialiased edge
constexpr float kNoClip = 1e9f;   // a rectangle's right clip when it has none
constexpr float kShadowDrop = 5;  // reference pixels
constexpr float kShadowBlur = 12; // reference pixels
constexpr float kShadowAlpha = 0.3f;
constexpr float kMapIconRadius = 17; // reference pixels
constexpr float kMapBorder = 4;      // reference pixels
constexpr float kPanelBorder = 3;    // reference pixels
const Vec4 kMapIconEdge{0.11f, 0.17f, 0.3f, 1};
const Vec4 kMapBus{1.0f, 0.36f, 0.2f, 1};
const Vec4 kMapGoal{1.0f, 0.82f, 0.1f, 1};

struct Corner {
    Vec2 at, local;
};

// Keeps the part of a convex polygon where side * (p[axis] - limit) <= 0; returns the corners kept.
int clipPolygon(const Corner* in, int n, Corner* out, int axis, float limit, float side) {
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const Corner &a = in[i], &b = in[(i + 1) % n];
        float da = side * (a.at[axis] - limit), db = side * (b.at[axis] - limit);
        if (da <= 0) out[kept++] = a;
        if ((da <= 0) != (db <= 0)) {
            float t = da / (da - db);
            out[kept++] = {a.at + (b.at - a.at) * t, a.local + (b.local - a.local) * t};
        }
    }
    return kept;
}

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
    hasIcons_ |= kind == UiKind::FirstIcon;
    for (Vec2 c : corners)
        vertices_.push_back({look.place.apply(center + c * half), c * half, shaded(color, look.shade),
                             shaded(color2, look.shade), params, k});
}

void UiBatch::turnedQuad(const Look& look, Vec2 center, Vec2 across, Vec2 along, Vec2 half, Vec4 color,
                         Vec4 params, UiKind kind, int icon) {
    static const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    float k = float(int(kind) + icon);
    hasIcons_ |= kind == UiKind::FirstIcon;
    Vec4 c = shaded(color, look.shade);
    for (Vec2 q : corners)
        vertices_.push_back({look.place.apply(center + across * (q.x * half.x) + along * (q.y * half.y)),
                             q * half, c, c, params, k});
}

void UiBatch::clippedQuad(const Look& look, const ScreenRect& clip, Vec2 center, Vec2 across, Vec2 along,
                          Vec2 half, Vec4 color, Vec4 params, UiKind kind) {
    static const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // A convex quad cut by four lines has at most eight corners.
    Corner a[8], b[8];
    bool inside = true;
    for (int i = 0; i < 4; ++i) {
        Vec2 q = corners[i];
        a[i] = {center + across * (q.x * half.x) + along * (q.y * half.y), q * half};
        inside = inside && clip.contains(a[i].at);
    }
    int n = 4;
    if (!inside) {
        n = clipPolygon(a, n, b, 0, clip.min.x, -1);
        n = clipPolygon(b, n, a, 0, clip.max.x, 1);
        n = clipPolygon(a, n, b, 1, clip.min.y, -1);
        n = clipPolygon(b, n, a, 1, clip.max.y, 1);
        if (n < 3) return;
    }
    Vec4 c = shaded(color, look.shade);
    auto put = [&](const Corner& p) {
        vertices_.push_back({look.place.apply(p.at), p.local, c, c, params, float(kind)});
    };
    // A fan of quads, each drawn as the triangles (0 1 2) and (0 2 3); an odd one out repeats its last
    // corner.
    for (int i = 1; i + 1 < n; i += 2) {
        put(a[0]);
        put(a[i]);
        put(a[i + 1]);
        put(a[std::min(i + 2, n - 1)]);
    }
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
    if (im.border.a > 0) {
        float width = std::max(kPanelBorder * e.scale, 1.0f);
        quad(look, c, half + kEdge, im.border, im.border, Vec4(half, radius, width), UiKind::Ring);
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

void UiBatch::miniMap(const World& world, const Look& look, const UiLayout::Element& e, const UiMiniMap& m,
                      const MapIndex& index, const std::vector<Vec2>& route) {
    float icon = kMapIconRadius * e.scale, rim = std::max(2 * e.scale, 1.0f);
    collectMapSprites(world, index, m, e.rect, icon + rim, sprites_, route);
    for (const MapSprite& s : sprites_) {
        if (s.kind == MapSprite::Shape) {
            float radius = s.round ? std::min(s.half.x, s.half.y) : s.radius;
            clippedQuad(look, e.rect, s.center, s.across, s.along, s.half + kEdge, Vec4(s.color, 1),
                        Vec4(s.half, radius, kNoClip), UiKind::Rect);
        } else if (s.kind == MapSprite::Goal) {
            // A yellow spot ringed in dark blue, the colours of the goal pointer.
            for (auto [r, color] : {std::pair{icon + rim, kMapIconEdge}, std::pair{icon, kMapGoal}})
                quad(look, s.center, Vec2(r + kEdge), color, color, Vec4(r, r, r, kNoClip), UiKind::Rect);
        } else if (s.kind == MapSprite::GoalBeyond) {
            // Beyond the map the goal's spot becomes a pointer at the edge, aimed the way to the goal.
            for (auto [r, color] : {std::pair{icon + rim * 1.5f, kMapIconEdge}, std::pair{icon, kMapGoal}})
                turnedQuad(look, s.center, s.across, s.along, Vec2(r + kEdge), color, Vec4(r, 0, 0, 0),
                           UiKind::FirstIcon, int(Icon::Right));
        } else {
            // The arrow's point is the icon's +x; a dark copy behind it draws its outline.
            for (auto [r, color] : {std::pair{icon + rim * 1.5f, kMapIconEdge}, std::pair{icon, kMapBus}})
                turnedQuad(look, s.center, s.across, s.along, Vec2(r + kEdge), color, Vec4(r, 0, 0, 0),
                           UiKind::FirstIcon, int(Icon::Right));
        }
    }
    if (m.border.a <= 0) return;
    // The frame goes on top, over the cut ends of the streets.
    float w = kMapBorder * e.scale;
    Vec2 half = e.rect.size() * 0.5f, c = e.rect.center();
    Vec2 bar[4][2] = {{{c.x, e.rect.min.y + w * 0.5f}, {half.x, w * 0.5f}},
                      {{c.x, e.rect.max.y - w * 0.5f}, {half.x, w * 0.5f}},
                      {{e.rect.min.x + w * 0.5f, c.y}, {w * 0.5f, half.y - w}},
                      {{e.rect.max.x - w * 0.5f, c.y}, {w * 0.5f, half.y - w}}};
    for (auto& [at, reach] : bar)
        quad(look, at, reach + kEdge, m.border, m.border, Vec4(reach, 0, kNoClip), UiKind::Rect);
}

bool UiBatch::coversScreen(Vec2 viewport) const {
    if (vertices_.size() < 4) return false;
    const UiVertex* q = vertices_.data();
    // Sharp corners, no clip: the shape is `params.xy` either way of its centre, solid up to its edge
    // (the antialiased edge lies outside it).
    const Vec4& shape = q[0].params;
    if (q[0].kind != float(UiKind::Rect) || shape.z > 0 || shape.w < shape.x) return false;
    // Neither turned nor scaled (as a pressed button is): each corner is the centre plus its offset.
    Vec2 center = q[0].position - q[0].local;
    for (int i = 0; i < 4; ++i)
        if (q[i].color.a < 1 || q[i].color2.a < 1 || glm::length(q[i].position - q[i].local - center) > 1e-3f)
            return false;
    constexpr float kSlack = 1e-3f; // pixels
    return center.x - shape.x <= kSlack && center.y - shape.y <= kSlack &&
           center.x + shape.x >= viewport.x - kSlack && center.y + shape.y >= viewport.y - kSlack;
}

void UiBatch::build(const World& world, const UiLayout& layout, const FontAtlas& atlas) {
    vertices_.clear();
    hasIcons_ = false;
    looks_.clear();
    for (const auto& e : layout.elements()) {
        const GameObject* o = world.get(e.id);
        if (!o) continue;
        Look look = lookOf(world, e);
        if (o->get<Canvas>()) continue;
        if (const UiImage* im = o->get<UiImage>()) image(look, e, *im);
        if (const UiSlider* s = o->get<UiSlider>()) slider(look, e, *s);
        if (const UiMiniMap* m = o->get<UiMiniMap>())
            miniMap(world, look, e, *m, layout.maps(), layout.route());
        if (const UiText* t = o->get<UiText>()) text(look, e, *t, atlas);
    }
}

} // namespace sky
