#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace sky {

class Behaviour;
struct OpDesc;

// The root of a user-interface tree. Children are laid out in reference pixels and the whole canvas is
// scaled to the window, keeping the aspect, by the smaller of the two ratios: the reference fits, a
// wider screen shows more width and a narrower one (4:3) more height.
struct Canvas : ComponentOf<Canvas> {
    Vec2 referenceSize{1920, 1080};
    int order = 0; // higher canvases draw on top and take presses first

    // Scene data "canvas": {...} (see engine/data/ComponentKeys.h).
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("reference", &Canvas::referenceSize).add("order", &Canvas::order);
    }
};

// Placement of a UI element inside its parent's rectangle. The object's local x and y place the pivot
// relative to the anchor point (so a local y of -2000 is below any screen); with stretched anchors,
// `size` adds to the anchored span.
struct RectTransform : ComponentOf<RectTransform> {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};

    // "anchor" (a named preset) is read by a hook before these.
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("anchorMin", &RectTransform::anchorMin)
            .add("anchorMax", &RectTransform::anchorMax)
            .add("pivot", &RectTransform::pivot)
            .add("size", &RectTransform::size);
    }
};

enum class TextAlign { Left, Center, Right };

struct UiText : ComponentOf<UiText> {
    std::string text;
    float fontSize = 48; // reference pixels
    Vec4 color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    bool wrap = false;
    bool bold = false;
    Vec4 outline{0, 0, 0, 0}; // alpha 0: no outline

    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("text", &UiText::text)
            .add("size", &UiText::fontSize)
            .add("color", &UiText::color)
            .add("align", &UiText::align, {"left", "center", "right"})
            .add("wrap", &UiText::wrap)
            .add("bold", &UiText::bold)
            .add("outline", &UiText::outline);
    }
};

enum class Icon {
    None,
    Play,
    Pause,
    Home,
    Retry,
    Next,
    Back,
    Gear,
    Lock,
    Tick,
    Music,
    Wheel,
    Arrows,
    Left,
    Right,
    Star,
    Arrow // points right (+x), as Next does, with a shaft so that it reads as a pointer at any turn
};

struct UiImage : ComponentOf<UiImage> {
    Vec4 color{1, 1, 1, 1};
    float cornerRadius = 0; // reference pixels
    Icon icon = Icon::None;
    Vec4 iconColor{1, 1, 1, 1};
    bool shadow = false;
    Vec4 gradientTop{0, 0, 0, 0}; // alpha 0: flat colour
    Vec4 border{0, 0, 0, 0};      // a rim inside the edge, so a dark panel shows on a dark sky; alpha 0: none
    bool taps = true;             // false: only shown, a tap goes through it to what lies below

    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("color", &UiImage::color)
            .add("radius", &UiImage::cornerRadius)
            .add("icon", &UiImage::icon,
                 {"none", "play", "pause", "home", "retry", "next", "back", "gear", "lock", "tick", "music",
                  "wheel", "arrows", "left", "right", "star", "arrow"})
            .add("iconColor", &UiImage::iconColor)
            .add("shadow", &UiImage::shadow)
            .add("gradientTop", &UiImage::gradientTop)
            .add("border", &UiImage::border)
            .add("taps", &UiImage::taps);
    }
};

// A button bound to a named operation of a script. The operation runs on release inside the button.
// The binding names the object and the operation, and finds the script on that object at each press,
// so a press after the object is gone does nothing.
struct UiButton : ComponentOf<UiButton> {
    ObjectId target;            // object whose script owns the operation
    const OpDesc* op = nullptr; // the operation, from its script type's table
    bool interactable = true;
    bool pressed = false; // held down right now (the pressed look)

    // "onClick": {"target": "/Path", "op": "Operation"} is bound by a hook once all objects exist.
    template <class Keys> static void sceneKeys(Keys& k) { k.add("interactable", &UiButton::interactable); }
};

struct UiSlider : ComponentOf<UiSlider> {
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    Vec4 background{0.15f, 0.15f, 0.2f, 0.8f};
    Vec4 fill{0.3f, 0.85f, 0.4f, 1};
    bool interactable = false; // a display bar unless set

    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("min", &UiSlider::minValue)
            .add("max", &UiSlider::maxValue)
            .add("value", &UiSlider::value)
            .add("background", &UiSlider::background)
            .add("fill", &UiSlider::fill)
            .add("interactable", &UiSlider::interactable);
    }
};

} // namespace sky
