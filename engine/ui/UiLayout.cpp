/*
 * Turns the tree of active UI objects into a flat list of rectangles, then answers pointer presses
 * and releases from it. A compute pass walks each canvas depth first, parents before children, so
 * the list's order is the drawing order and hit tests read it backwards. Presses and releases use
 * the rectangles of the latest compute, so it has to run before them and again after objects or
 * the screen change. A completed press yields a button, whose operation is then matched to a
 * script on its target.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/ScriptType.h"

namespace sky {

namespace {
// Internal layout space: reference pixels scaled to the screen, y up, origin at the bottom left.
ScreenRect toScreen(const ScreenRect& r, float screenHeight) {
    // The y edges swap roles so min stays below max: on a 1080-high screen, 0..100 from the bottom
    // becomes 980..1080 from the top.
    return {Vec2(r.min.x, screenHeight - r.max.y), Vec2(r.max.x, screenHeight - r.min.y)};
}
} // namespace

void UiLayout::compute(const World& world, Vec2 screenSize) {
    elements_.clear();
    screen_ = screenSize;
    // Canvases are roots (or anywhere) with a Canvas component; draw them by order, then tree order.
    std::vector<std::pair<int, ObjectId>> canvases;
    const_cast<World&>(world).forEach([&](ObjectId id, GameObject& o) {
        if (o.activeInHierarchy() && o.get<Canvas>()) canvases.push_back({o.get<Canvas>()->order, id});
    });
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < canvases.size(); ++i) {
        const Canvas& c = *world.get(canvases[i].second)->get<Canvas>();
        // A 1920x1080 screen with a 1280x1024 reference gives min(1.5, 1.05), about 1.05, so the
        // whole reference area fits.
        float scale = std::min(screenSize.x / c.referenceSize.x, screenSize.y / c.referenceSize.y);
        ScreenRect full{Vec2(0), screenSize};
        // The canvas itself is the whole screen; its children lay out in it.
        elements_.push_back({canvases[i].second, full, scale, 0, int(i)});
        const GameObject& co = *world.get(canvases[i].second);
        for (ObjectId child : co.children())
            layout(world, child, full, scale, 0, int(i));
    }
    // Flipped only once all canvases are done, because layout() reads parent rectangles with y up.
    for (auto& e : elements_)
        e.rect = toScreen(e.rect, screenSize.y);
}

void UiLayout::layout(const World& world, ObjectId id, const ScreenRect& parent, float scale, float rotation,
                      int canvas) {
    const GameObject* o = world.get(id);
    if (!o || !o->activeInHierarchy()) return;
    // Its subtree is skipped too: compute() starts it afresh from the full screen, so no element
    // is listed twice.
    if (o->get<Canvas>()) return; // a nested canvas lays out on its own
    float s = scale * o->localScale().x;
    float rot = rotation + yawPitchRollFromQuat(o->localRotation()).z;
    ScreenRect r = parent;
    if (const RectTransform* rt = o->get<RectTransform>()) {
        Vec2 span = parent.max - parent.min;
        Vec2 a0 = parent.min + span * rt->anchorMin;
        Vec2 a1 = parent.min + span * rt->anchorMax;
        // The anchor span follows the parent, and size adds to it. In a parent 100 wide, anchors 0
        // and 1, size -20, scale 1 and pivot 0.5 give a width of 80, from 10 to 90. The offset
        // below uses the parent's scale, not the object's own.
        Vec2 size = (a1 - a0) + rt->size * s;
        Vec2 pivotAt = a0 + (a1 - a0) * rt->pivot + Vec2(o->localPosition()) * scale;
        r.min = pivotAt - size * rt->pivot;
        r.max = r.min + size;
    }
    elements_.push_back({id, r, s, rot, canvas});
    for (ObjectId child : o->children())
        layout(world, child, r, s, rot, canvas);
}

// The pointer goes into elements_, so the next compute() invalidates it.
const UiLayout::Element* UiLayout::find(ObjectId id) const {
    for (auto& e : elements_)
        if (e.id == id) return &e;
    return nullptr;
}

ObjectId UiLayout::hitTest(const World& world, Vec2 point) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        const GameObject* o = world.get(it->id);
        if (!o || !it->rect.contains(point)) continue;
        const UiImage* image = o->get<UiImage>();
        bool target =
            o->get<UiButton>() || (image && image->taps && (image->color.a > 0 || image->icon != Icon::None));
        if (!target) continue;
        for (ObjectId at = it->id; at; at = world.get(at)->parent()) {
            const UiButton* b = world.get(at)->get<UiButton>();
            // The nearest button decides: a disabled one swallows the tap instead of passing it to
            // a parent or to what lies beneath.
            if (b) return b->interactable ? at : ObjectId{};
        }
        return {}; // an image with no button under it takes the tap
    }
    return {};
}

void UiPointers::down(const World& world, const UiLayout& layout, int pointer, Vec2 point) {
    // Keeps at most one entry per pointer, even if a release never arrived.
    std::erase_if(held_, [&](const Held& h) { return h.pointer == pointer; });
    ObjectId b = layout.hitTest(world, point);
    if (!b) return;
    held_.push_back({pointer, b});
    const_cast<World&>(world).get(b)->get<UiButton>()->pressed = true;
}

UiButton* UiPointers::up(World& world, const UiLayout& layout, int pointer, Vec2 point) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.pointer == pointer; });
    if (it == held_.end()) return nullptr;
    ObjectId b = it->button;
    // Removed before the checks below, so an early return leaves no stale hold and stillHeld
    // counts only other pointers.
    held_.erase(it);
    // The button may have been destroyed since the press.
    GameObject* o = world.valid(b) ? world.get(b) : nullptr;
    UiButton* button = o ? o->get<UiButton>() : nullptr;
    if (!button) return nullptr;
    bool stillHeld = std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.button == b; });
    button->pressed = stillHeld;
    return layout.hitTest(world, point) == b ? button : nullptr;
}

void UiPointers::cancelAll(World& world) {
    for (auto& h : held_)
        if (GameObject* o = world.get(h.button))
            if (auto* b = o->get<UiButton>()) b->pressed = false;
    held_.clear();
}

ObjectId UiPointers::held(int pointer) const {
    for (auto& h : held_)
        if (h.pointer == pointer) return h.button;
    return {};
}

Behaviour* boundScript(const World& world, const UiButton& button) {
    if (!button.op || !world.valid(button.target)) return nullptr;
    for (auto& c : world.at(button.target).components())
        if (Behaviour* b = c->asBehaviour()) {
            const auto& ops = b->scriptType().ops;
            // Ownership is decided by address: op must point into this script type's own ops
            // array. With two scripts of one type on the target, the first is returned.
            if (!ops.empty() && button.op >= &ops.front() && button.op <= &ops.back()) return b;
        }
    return nullptr;
}

void runButton(const World& world, UiButton& button) {
    if (Behaviour* b = boundScript(world, button)) button.op->call(*b);
}

} // namespace sky
