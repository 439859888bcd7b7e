#pragma once
#include <vector>

#include "engine/ui/MapComponents.h"
#include "engine/ui/MapIndex.h"
#include "engine/ui/UiLayout.h"

namespace sky {

// How the ground around the bus lands on a mini-map's rectangle: a top view of the world's x-z plane,
// centred on the bus, its forward (or north, the world's -z) pointing up on the screen.
struct MapView {
    Vec2 center{0.0f}; // world x, z shown at the rectangle's centre
    Vec2 up{0, -1};    // world x, z direction shown as up, unit length
    float pixelsPerMetre = 1;
    ScreenRect rect;

    static MapView of(const ScreenRect& rect, const UiMiniMap& map, Vec2 busXZ, Vec2 busForwardXZ);
    // Screen pixels of a point on the ground, and of a direction (no centre added).
    Vec2 toScreen(Vec2 worldXZ) const { return rect.center() + toScreenDirection(worldXZ - center); }
    Vec2 toScreenDirection(Vec2 worldXZ) const;
    // The world radius around the centre that reaches the rectangle's corners.
    float reach() const { return glm::length(rect.size()) * 0.5f / pixelsPerMetre; }
};

// A point pulled in along the line from the rectangle's centre until it lies at least `inset` pixels
// inside every edge, so a goal beyond the map's range still shows which way it is.
Vec2 clampToEdge(const ScreenRect& rect, Vec2 point, float inset);

// One thing to draw on a mini-map, in screen pixels: a shape centred at `center` reaching `half` along the
// unit directions `across` and `along` (a disc when round; with `radius`, a rectangle rounded that much),
// or an icon. A goal held at the map's edge is a pin whose `across` points the way to it.
struct MapSprite {
    enum Kind { Shape, Bus, Goal, GoalBeyond };
    Kind kind = Shape;
    Vec2 center{0.0f};
    Vec2 across{1, 0}, along{0, 1};
    Vec2 half{0.0f};
    bool round = false;
    Vec3 color{1.0f}; // of a shape; icons have their own look
    float radius = 0;
};

// The route line's look on the map: metres wide, and its colour.
constexpr float kMapRouteWidth = 4.5f;
constexpr Vec3 kMapRouteColor{0.16f, 0.55f, 1.0f};

// What a mini-map in `rect` shows now: the ground features that reach into it, the route to drive (a
// line through `route`'s points on the ground), the goals (held inside its edge) and the bus on top, in
// drawing order. Nothing without an active bus marker.
void collectMapSprites(const World& world, const MapIndex& index, const UiMiniMap& map,
                       const ScreenRect& rect, float iconRadius, std::vector<MapSprite>& out,
                       const std::vector<Vec2>& route = {});

} // namespace sky
