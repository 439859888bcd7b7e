/*
 * Turns the indexed map marks and the current route into a flat list of sprites in screen pixels.
 * The bus is found first, because its drawn place fixes the view through which features, route
 * legs and goals are then projected. Sprites are appended from the bottom up, so the order of the
 * passes is the order of drawing.
 */
#include "engine/ui/MiniMap.h"

#include <algorithm>

namespace sky {

namespace {

constexpr float kTiny = 1e-6f;

Vec2 ground(Vec3 v) {
    return Vec2(v.x, v.z);
}

} // namespace

MapView MapView::of(const ScreenRect& rect, const UiMiniMap& map, Vec2 busXZ, Vec2 busForwardXZ) {
    MapView v;
    v.rect = rect;
    v.center = busXZ;
    // A bus pointing straight up or down has almost no heading on the ground; normalizing it would
    // divide by about zero, so north stays up.
    if (map.rotate && glm::length(busForwardXZ) > kTiny) v.up = glm::normalize(busForwardXZ);
    Vec2 half = rect.size() * 0.5f;
    // The shorter half-side spans the range: 300 by 200 pixels at 120 m gives 100 / 120 = 0.83
    // pixels per metre.
    v.pixelsPerMetre = std::min(half.x, half.y) / std::max(map.range, kTiny);
    return v;
}

Vec2 MapView::toScreenDirection(Vec2 d) const {
    Vec2 right(-up.y, up.x); // a quarter turn clockwise seen from above
    return Vec2(glm::dot(d, right), -glm::dot(d, up)) * pixelsPerMetre; // the screen's y points down
}

Vec2 clampToEdge(const ScreenRect& rect, Vec2 point, float inset) {
    Vec2 c = rect.center(), o = point - c;
    Vec2 room = glm::max(rect.size() * 0.5f - inset, Vec2(0.0f));
    // One factor scales both axes, which keeps the direction from the centre. With room (90, 90),
    // an offset of (180, 30) gives t = 0.5 and lands at (90, 15). An inset wider than the
    // rectangle leaves no room and yields the centre.
    float t = 1;
    for (int i = 0; i < 2; ++i)
        if (std::abs(o[i]) > room[i]) t = std::min(t, room[i] / std::abs(o[i]));
    return c + o * t;
}

void collectMapSprites(const World& world, const MapIndex& index, const UiMiniMap& map,
                       const ScreenRect& rect, float iconRadius, std::vector<MapSprite>& out,
                       const std::vector<Vec2>& route) {
    out.clear();
    auto markOf = [&](ObjectId id) {
        const GameObject* o = world.get(id);
        return o ? o->get<MapMark>() : nullptr;
    };
    auto bus = std::find_if(index.markers().begin(), index.markers().end(), [&](ObjectId id) {
        const MapMark* m = markOf(id);
        return m && m->icon == MapIcon::Bus;
    });
    if (bus == index.markers().end()) return;
    Transform busPlace = world.drawTransform(*bus);
    Vec2 forward = ground(busPlace.rotation * Vec3(0, 0, -1)); // the bus's nose is its local -z
    MapView view = MapView::of(rect, map, ground(busPlace.position), forward);
    float reach = view.reach();

    for (ObjectId id : index.features()) {
        const MapMark* m = markOf(id);
        if (!m) continue;
        Transform t = world.drawTransform(id);
        // The local axes keep their scale here, so offset and size below count in scaled units.
        Vec2 x = ground(t.rotation * Vec3(t.scale.x, 0, 0)), z = ground(t.rotation * Vec3(0, 0, t.scale.z));
        bool round = m->shape == MapShape::Disc;
        Vec2 half = round ? Vec2(m->size.x * 0.5f) : m->size * 0.5f;
        Vec2 center = ground(t.position) + x * m->offset.x + z * m->offset.y;
        // Features beyond the corners' reach are left out before any more work.
        float bound = glm::length(x) * half.x + glm::length(z) * half.y;
        // By the triangle inequality the bound is at least the distance to any corner, so a
        // feature is not dropped while a part of it is within reach.
        if (glm::length(center - view.center) > reach + bound) continue;
        Vec2 across = view.toScreenDirection(x), along = view.toScreenDirection(z);
        float ax = glm::length(across), az = glm::length(along);
        if (ax < kTiny || az < kTiny) continue; // seen edge-on from above
        out.push_back({MapSprite::Shape, view.toScreen(center), across / ax, along / az,
                       Vec2(ax * half.x, az * half.y), round, m->color});
    }
    // The route: each leg a bar with round ends, so the legs join without gaps at the bends.
    float halfWidth = std::max(kMapRouteWidth * 0.5f * view.pixelsPerMetre, 1.5f);
    for (size_t i = 1; i < route.size(); ++i) {
        Vec2 a = route[i - 1], b = route[i];
        float legHalf = glm::distance(a, b) * 0.5f;
        if (glm::distance((a + b) * 0.5f, view.center) > reach + legHalf) continue;
        Vec2 along = view.toScreenDirection(b - a);
        float len = glm::length(along);
        if (len < kTiny) continue;
        along /= len;
        out.push_back({MapSprite::Shape, view.toScreen((a + b) * 0.5f), Vec2(-along.y, along.x), along,
                       Vec2(halfWidth, len * 0.5f + halfWidth), false, kMapRouteColor, halfWidth});
    }
    for (ObjectId id : index.markers()) {
        const MapMark* m = markOf(id);
        if (!m || m->icon != MapIcon::Goal) continue;
        Vec2 seen = view.toScreen(ground(world.drawTransform(id).position));
        Vec2 at = clampToEdge(rect, seen, iconRadius);
        Vec2 way = seen - rect.center();
        // More than half a pixel of movement counts as held at the edge; less may be rounding.
        if (glm::distance(at, seen) > 0.5f && glm::length(way) > kTiny) {
            way = glm::normalize(way);
            out.push_back({MapSprite::GoalBeyond, at, way, Vec2(-way.y, way.x), Vec2(iconRadius)});
        } else {
            out.push_back({MapSprite::Goal, at, {1, 0}, {0, 1}, Vec2(iconRadius), true});
        }
    }
    Vec2 heading = view.toScreenDirection(forward);
    // With a rotating map this comes out as straight up, (0, -1), which is also the fallback.
    heading = glm::length(heading) > kTiny ? glm::normalize(heading) : Vec2(0, -1);
    out.push_back(
        {MapSprite::Bus, view.toScreen(view.center), heading, Vec2(-heading.y, heading.x), Vec2(iconRadius)});
}

} // namespace sky
