/*
 * Fills the table of scene-data component names with the engine's built-in components. Most need
 * only the key table their own struct declares; the code here adds the two special cases, named
 * anchor presets on a rect and the click binding on a button. The click binding runs in stages:
 * its JSON is checked while the button is read, its target object is found by resolveReferences,
 * and the operation is looked up in runLate.
 */
#include "engine/core/Visuals.h"
#include "engine/data/AnimationClips.h"
#include "engine/data/ComponentKeys.h"
#include "engine/ui/DriveControls.h"
#include "engine/ui/LaneGraph.h"
#include "engine/ui/MapComponents.h"
#include "engine/ui/UiComponents.h"

namespace sky {

namespace {

// Named anchor presets save writing anchorMin/anchorMax/pivot for the common cases.
bool applyAnchorPreset(const std::string& name, RectTransform& r) {
    // Point presets put both anchors and the pivot on one spot: "topRight" sets all three to (1,
    // 1). The size stays as it was.
    struct Preset {
        const char* name;
        Vec2 point;
    };
    static const Preset presets[] = {
        {"center", {0.5f, 0.5f}}, {"top", {0.5f, 1}},     {"bottom", {0.5f, 0}},
        {"left", {0, 0.5f}},      {"right", {1, 0.5f}},   {"topLeft", {0, 1}},
        {"topRight", {1, 1}},     {"bottomLeft", {0, 0}}, {"bottomRight", {1, 0}},
    };
    for (auto& p : presets)
        if (name == p.name) {
            r.anchorMin = r.anchorMax = r.pivot = p.point;
            return true;
        }
    // Unlike the point presets, this one also resets the size, so running it after the other keys
    // could wipe out what they had set.
    if (name == "stretch") {
        r.anchorMin = Vec2(0);
        r.anchorMax = Vec2(1);
        r.pivot = Vec2(0.5f);
        r.size = Vec2(0);
        return true;
    }
    return false;
}

void readAnchor(ParseContext& ctx, const JsonNode& v, ObjectId o, RectTransform& r) {
    std::string name;
    // When the value is not a text, readText has already recorded the error, so only an unknown
    // name is reported here.
    if (ctx.readText(v, o, name) && !applyAnchorPreset(name, r))
        ctx.fail(v, o,
                 "unknown anchor \"" + name +
                     "\" (one of: center, top, bottom, left, right, topLeft, topRight, bottomLeft, "
                     "bottomRight, stretch)");
}

// Binds the button to a named operation of a script on the target, once every object and script exists.
void bindOnClick(ParseContext& ctx, const JsonNode& click, ObjectId o, UiButton& b) {
    if (!ctx.onlyKeys(click, o, "\"onClick\"", {"target", "op"})) return;
    const JsonNode* opNode = click.find("op");
    // Without "target" the path is ".", looked up from the button's own object.
    std::string target = ".", op;
    if (!opNode) {
        ctx.fail(click, o, "\"onClick\" needs \"op\", the name of the operation to run");
        return;
    }
    if (!ctx.readText(*opNode, o, op)) return;
    const JsonNode* targetNode = click.find("target");
    if (targetNode && !ctx.readText(*targetNode, o, target)) return;
    UiButton* button = &b;
    // The callbacks outlive this call, so they copy the locals. The context, the button and the
    // JSON node behind opNode are held by address and must stay in place until runLate has
    // finished.
    ctx.reference(targetNode ? *targetNode : click, o, target, [&ctx, button, o, op, opNode](ObjectId t) {
        button->target = t;
        ctx.afterReferences([&ctx, button, o, op, opNode, t] {
            GameObject& g = ctx.engine().world().at(t);
            // The first script in component order that has the operation wins.
            for (auto& c : g.components())
                if (Behaviour* s = c->asBehaviour(); s && s->scriptType().findOp(op)) {
                    button->op = s->scriptType().findOp(op);
                    return;
                }
            ctx.fail(*opNode, o,
                     "no script on " + ctx.engine().world().path(t) + " has the operation \"" + op + "\"");
        });
    });
}

} // namespace

// Each name should be registered once, because ComponentParsers keeps the first parser stored
// under a name.
void addBuiltinParsers(ComponentParsers& parsers) {
    parsers.add<MeshRenderer>("mesh");
    parsers.add<Camera>("camera");
    parsers.add<Environment>("environment");
    parsers.add<PointLight>("light");
    parsers.add<Canvas>("canvas");
    // The preset goes first so explicit anchors and pivot can refine it.
    parsers.add<RectTransform>("rect").hook("anchor", readAnchor, true);
    parsers.add<UiText>("text");
    parsers.add<UiImage>("image");
    // required() applies to the key added last, so it has to follow the hook directly. Its text is
    // the hint shown when "onClick" is missing.
    parsers.add<UiButton>("button")
        .hook("onClick", bindOnClick)
        .required("{\"target\": \"/Path\", \"op\": \"Operation\"}");
    parsers.add<UiSlider>("slider");
    parsers.add<UiDriveControl>("driveControl");
    parsers.add<MapMark>("map");
    parsers.add<UiMiniMap>("minimap");
    parsers.add<RoadPiece>("road");
    addAnimationParser(parsers);
}

} // namespace sky
