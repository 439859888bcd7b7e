#pragma once
#include <unordered_map>
#include <vector>

#include "engine/render/Affine2.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/MiniMap.h"
#include "engine/ui/UiLayout.h"

namespace sky {

// What the UI shader does with a quad.
enum class UiKind { Rect = 0, Shadow = 1, Glyph = 2, Ring = 3, FirstIcon = 10 };

// One corner of a UI quad (the layout of the UI vertex buffer).
struct UiVertex {
    Vec2 position; // screen pixels
    Vec2 local;    // pixels from the shape's centre before turning (atlas coordinates for glyphs)
    Vec4 color;    // straight alpha; the bottom colour of a gradient
    Vec4 color2;   // gradient top, or a glyph's outline colour
    Vec4 params;   // depends on the kind, see UiShaders
    float kind;
};

// Turns the laid-out UI into quads, in drawing order, for one draw call.
class UiBatch {
  public:
    static constexpr float kPressedShade = 0.85f;
    static constexpr float kPressedScale = 0.96f;

    void build(const World& world, const UiLayout& layout, const FontAtlas& atlas);
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    int quadCount() const { return int(vertices_.size() / 4); }
    // Whether any quad draws an icon, which needs the icon texture.
    bool hasIcons() const { return hasIcons_; }
    // Whether the first quad, under all the others, is an opaque plain rectangle over the whole of a
    // screen of `viewport` pixels: then nothing drawn before the UI can show.
    bool coversScreen(Vec2 viewport) const;

  private:
    struct Look {
        Affine2 place;
        float shade = 1; // pressed buttons and what is on them draw darker
        float rotation = 0;
    };
    Look lookOf(const World& world, const UiLayout::Element& e);
    void image(const Look& look, const UiLayout::Element& e, const UiImage& im);
    void slider(const Look& look, const UiLayout::Element& e, const UiSlider& s);
    void text(const Look& look, const UiLayout::Element& e, const UiText& t, const FontAtlas& atlas);
    void miniMap(const World& world, const Look& look, const UiLayout::Element& e, const UiMiniMap& m,
                 const MapIndex& index, const std::vector<Vec2>& route);
    // A quad around `center` reaching `half` pixels each way.
    void quad(const Look& look, Vec2 center, Vec2 half, Vec4 color, Vec4 color2, Vec4 params, UiKind kind,
              int icon = 0);
    // The same turned: `half` reaches along the unit directions `across` and `along`.
    void turnedQuad(const Look& look, Vec2 center, Vec2 across, Vec2 along, Vec2 half, Vec4 color,
                    Vec4 params, UiKind kind, int icon = 0);
    // A turned quad with the part outside `clip` cut away. The cut corners keep their shape coordinates,
    // so the shape inside stays where it was: it ends sharply at the clip.
    void clippedQuad(const Look& look, const ScreenRect& clip, Vec2 center, Vec2 across, Vec2 along,
                     Vec2 half, Vec4 color, Vec4 params, UiKind kind);

    std::vector<UiVertex> vertices_;
    bool hasIcons_ = false;
    std::unordered_map<ObjectId, Look> looks_;
    TextBlock block_;
    std::vector<MapSprite> sprites_;
};

} // namespace sky
