#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sky {

enum class MapShape { Rect, Disc };
enum class MapIcon { None, Bus, Goal };

// How a world object shows on the HUD's mini-map, seen from above. A ground feature (a street's asphalt,
// an apron) is a filled rectangle or disc on the ground: `size` is its full extent in metres along the
// object's local x and z (a disc's diameter is the x), before the object's scale, centred `offset` metres
// along the object's local x and z from it, and turned with the object. With an icon set it is a marker
// instead: the bus the map follows, or a goal, drawn as an icon at the object's place.
struct MapMark : ComponentOf<MapMark> {
    MapShape shape = MapShape::Rect;
    Vec2 size{10, 10};
    Vec2 offset{0.0f};
    Vec3 color{0.86f, 0.88f, 0.9f};
    MapIcon icon = MapIcon::None;

    // Scene data "map": {...}. A size of zero would draw nothing.
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("shape", &MapMark::shape, {"rect", "disc"})
            .add("size", &MapMark::size)
            .range(0.01f, 100000, "m")
            .add("offset", &MapMark::offset)
            .add("color", &MapMark::color, Keys::Color)
            .add("icon", &MapMark::icon, {"none", "bus", "goal"});
    }
};

// A HUD rectangle that shows the map around the first active bus marker, `range` metres from its centre
// to its nearer edge. With `rotate` the bus's heading points up, otherwise north (the world's -z) does.
struct UiMiniMap : ComponentOf<UiMiniMap> {
    float range = 120;
    bool rotate = true;
    Vec4 border{1, 1, 1, 0.9f}; // alpha 0: no frame

    // Scene data "minimap": {...}. A range of zero would draw all the world at one point.
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("range", &UiMiniMap::range)
            .range(1, 100000, "m")
            .add("rotate", &UiMiniMap::rotate)
            .add("border", &UiMiniMap::border);
    }
};

} // namespace sky
