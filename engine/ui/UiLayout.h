#pragma once
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/MapIndex.h"
#include "engine/ui/UiComponents.h"

namespace sky {

// A rectangle on the screen in pixels, origin at the top left, y down.
struct ScreenRect {
    Vec2 min{0.0f}, max{0.0f};
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
};

// Where every active UI element lands on a screen of a given size, in drawing order (later on top).
// Each canvas is scaled so its reference size fits the screen (the smaller of the two ratios), and its
// rectangle grows to the screen's aspect, so anchored elements stick to the screen's edges.
class UiLayout {
  public:
    struct Element {
        ObjectId id;
        ScreenRect rect;
        float scale = 1;    // screen pixels per reference pixel, including the objects' own scale
        float rotation = 0; // degrees, counter-clockwise, from the objects' roll
        int canvas = 0;     // index of its canvas in drawing order
    };

    void compute(const World& world, Vec2 screenSize);
    const std::vector<Element>& elements() const { return elements_; }
    const Element* find(ObjectId id) const;

    // The button a tap at `point` reaches: the top-most button or tap-taking image under the point, and from
    // there the nearest button among it and its parents. Inactive or non-interactable buttons take no taps.
    ObjectId hitTest(const World& world, Vec2 point) const;

    // The map marks the mini-maps draw, heard from `world` from now on (see MapIndex).
    void watchMaps(World& world) { maps_.watch(world); }
    const MapIndex& maps() const { return maps_; }
    // The route the mini-maps draw, on the ground; `points` (not owned) must outlive this or be replaced.
    void showRoute(const std::vector<Vec2>* points) { route_ = points; }
    const std::vector<Vec2>& route() const { return route_ ? *route_ : kNoRoute; }

  private:
    void layout(const World& world, ObjectId id, const ScreenRect& parentRef, float scale, float rotation,
                int canvas);
    std::vector<Element> elements_;
    Vec2 screen_{0.0f};
    MapIndex maps_;
    const std::vector<Vec2>* route_ = nullptr;
    static inline const std::vector<Vec2> kNoRoute;
};

// Press and release of buttons by pointers (mouse, each touch finger): the bound operation runs when a
// pointer that went down on a button comes up still inside it. Several pointers at once are fine.
class UiPointers {
  public:
    void down(const World& world, const UiLayout& layout, int pointer, Vec2 point);
    // Returns the button whose operation should run now, if any.
    UiButton* up(World& world, const UiLayout& layout, int pointer, Vec2 point);
    void cancelAll(World& world);
    // The button a pointer holds down, or none.
    ObjectId held(int pointer) const;

  private:
    struct Held {
        int pointer;
        ObjectId button;
    };
    std::vector<Held> held_;
};

// The script a button's operation belongs to, found on its target now; nullptr once that is gone.
Behaviour* boundScript(const World& world, const UiButton& button);
// Runs a button's bound operation (what a completed tap does); nothing when its script is gone.
void runButton(const World& world, UiButton& button);

} // namespace sky
