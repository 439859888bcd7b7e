#include "engine/core/Visuals.h"
#include "engine/data/ParseContext.h"
#include "engine/ui/DriveControls.h"
#include "engine/ui/UiComponents.h"

namespace sky {

namespace {

// Runs `read` for each key of `n` after checking that all keys are known.
template <class F>
void eachKey(ParseContext& ctx, const JsonNode& n, ObjectId o, std::string_view what,
             const std::vector<std::string_view>& known, F read) {
    if (!ctx.onlyKeys(n, o, what, known)) return;
    for (auto& [key, value] : n.fields) {
        if (ctx.failed()) return;
        read(key, value);
    }
}

void parseMesh(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& m = ctx.engine().add<MeshRenderer>(o);
    eachKey(ctx, n, o, "\"mesh\"",
            {"shape", "size", "radius", "offset", "color", "shininess", "emissive", "opacity", "castShadow"},
            [&](const std::string& k, const JsonNode& v) {
                if (k == "shape") {
                    int s;
                    if (ctx.readChoice(v, o, {"box", "roundedBox", "cylinder", "cone", "sphere", "capsule", "plane", "wheel"}, s))
                        m.shape = Shape(s);
                } else if (k == "size") ctx.readVec3(v, o, m.size, true);
                else if (k == "radius") ctx.readFloat(v, o, m.radius);
                else if (k == "offset") ctx.readVec3(v, o, m.offset);
                else if (k == "color") ctx.readColor3(v, o, m.material.color);
                else if (k == "shininess") ctx.readFloat(v, o, m.material.shininess);
                else if (k == "emissive") ctx.readColor3(v, o, m.material.emissive);
                else if (k == "opacity") ctx.readFloat(v, o, m.material.opacity);
                else if (k == "castShadow") ctx.readBool(v, o, m.castShadow);
            });
}

void parseCamera(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& c = ctx.engine().add<Camera>(o);
    eachKey(ctx, n, o, "\"camera\"", {"fov", "near", "far", "priority"}, [&](const std::string& k, const JsonNode& v) {
        if (k == "fov") ctx.readFloat(v, o, c.fieldOfView);
        else if (k == "near") ctx.readFloat(v, o, c.nearPlane);
        else if (k == "far") ctx.readFloat(v, o, c.farPlane);
        else if (k == "priority") {
            int64_t p;
            if (ctx.readInt(v, o, p)) c.priority = int(p);
        }
    });
}

void parseEnvironment(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& e = ctx.engine().add<Environment>(o);
    eachKey(ctx, n, o, "\"environment\"",
            {"sunDirection", "sunColor", "sunIntensity", "ambient", "skyTop", "skyHorizon", "fogColor", "fogStart",
             "fogEnd", "shadows"},
            [&](const std::string& k, const JsonNode& v) {
                if (k == "sunDirection") ctx.readVec3(v, o, e.sunDirection);
                else if (k == "sunColor") ctx.readColor3(v, o, e.sunColor);
                else if (k == "sunIntensity") ctx.readFloat(v, o, e.sunIntensity);
                else if (k == "ambient") ctx.readColor3(v, o, e.ambient);
                else if (k == "skyTop") ctx.readColor3(v, o, e.skyTop);
                else if (k == "skyHorizon") ctx.readColor3(v, o, e.skyHorizon);
                else if (k == "fogColor") ctx.readColor3(v, o, e.fogColor);
                else if (k == "fogStart") ctx.readFloat(v, o, e.fogStart);
                else if (k == "fogEnd") ctx.readFloat(v, o, e.fogEnd);
                else if (k == "shadows") ctx.readBool(v, o, e.shadows);
            });
}

void parseCanvas(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& c = ctx.engine().add<Canvas>(o);
    eachKey(ctx, n, o, "\"canvas\"", {"reference", "order"}, [&](const std::string& k, const JsonNode& v) {
        if (k == "reference") ctx.readVec2(v, o, c.referenceSize);
        else if (k == "order") {
            int64_t p;
            if (ctx.readInt(v, o, p)) c.order = int(p);
        }
    });
}

// Named anchor presets save writing anchorMin/anchorMax/pivot for the common cases.
bool anchorPreset(const std::string& name, RectTransform& r) {
    struct Preset {
        const char* name;
        Vec2 point;
    };
    static const Preset presets[] = {
        {"center", {0.5f, 0.5f}}, {"top", {0.5f, 1}},      {"bottom", {0.5f, 0}},   {"left", {0, 0.5f}},
        {"right", {1, 0.5f}},     {"topLeft", {0, 1}},     {"topRight", {1, 1}},    {"bottomLeft", {0, 0}},
        {"bottomRight", {1, 0}},
    };
    for (auto& p : presets)
        if (name == p.name) {
            r.anchorMin = r.anchorMax = r.pivot = p.point;
            return true;
        }
    if (name == "stretch") {
        r.anchorMin = Vec2(0);
        r.anchorMax = Vec2(1);
        r.pivot = Vec2(0.5f);
        r.size = Vec2(0);
        return true;
    }
    return false;
}

void parseRect(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& r = ctx.engine().add<RectTransform>(o);
    // The preset goes first so explicit values can refine it.
    if (const JsonNode* a = n.kind == JsonNode::Kind::Object ? n.find("anchor") : nullptr) {
        std::string name;
        if (ctx.readText(*a, o, name) && !anchorPreset(name, r))
            ctx.fail(*a, o, "unknown anchor \"" + name +
                                "\" (one of: center, top, bottom, left, right, topLeft, topRight, bottomLeft, "
                                "bottomRight, stretch)");
    }
    eachKey(ctx, n, o, "\"rect\"", {"anchor", "anchorMin", "anchorMax", "pivot", "size"},
            [&](const std::string& k, const JsonNode& v) {
                if (k == "anchorMin") ctx.readVec2(v, o, r.anchorMin);
                else if (k == "anchorMax") ctx.readVec2(v, o, r.anchorMax);
                else if (k == "pivot") ctx.readVec2(v, o, r.pivot);
                else if (k == "size") ctx.readVec2(v, o, r.size);
            });
}

void parseText(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& t = ctx.engine().add<UiText>(o);
    eachKey(ctx, n, o, "\"text\"", {"text", "size", "color", "align", "wrap", "bold", "outline"},
            [&](const std::string& k, const JsonNode& v) {
                if (k == "text") ctx.readText(v, o, t.text);
                else if (k == "size") ctx.readFloat(v, o, t.fontSize);
                else if (k == "color") ctx.readColor(v, o, t.color);
                else if (k == "align") {
                    int a;
                    if (ctx.readChoice(v, o, {"left", "center", "right"}, a)) t.align = TextAlign(a);
                } else if (k == "wrap") ctx.readBool(v, o, t.wrap);
                else if (k == "bold") ctx.readBool(v, o, t.bold);
                else if (k == "outline") ctx.readColor(v, o, t.outline);
            });
}

void parseImage(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& im = ctx.engine().add<UiImage>(o);
    eachKey(ctx, n, o, "\"image\"", {"color", "radius", "icon", "iconColor", "shadow", "gradientTop"},
            [&](const std::string& k, const JsonNode& v) {
                if (k == "color") ctx.readColor(v, o, im.color);
                else if (k == "radius") ctx.readFloat(v, o, im.cornerRadius);
                else if (k == "icon") {
                    int i;
                    if (ctx.readChoice(v, o,
                                       {"none", "play", "pause", "home", "retry", "next", "back", "gear", "lock",
                                        "tick", "music", "wheel", "arrows", "left", "right", "star"},
                                       i))
                        im.icon = Icon(i);
                } else if (k == "iconColor") ctx.readColor(v, o, im.iconColor);
                else if (k == "shadow") ctx.readBool(v, o, im.shadow);
                else if (k == "gradientTop") ctx.readColor(v, o, im.gradientTop);
            });
}

void parseButton(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& b = ctx.engine().add<UiButton>(o);
    if (!ctx.onlyKeys(n, o, "\"button\"", {"onClick", "interactable"})) return;
    if (const JsonNode* i = n.find("interactable")) ctx.readBool(*i, o, b.interactable);
    const JsonNode* click = n.find("onClick");
    if (!click) {
        ctx.fail(n, o, "a button needs \"onClick\": {\"target\": \"/Path\", \"op\": \"Operation\"}");
        return;
    }
    if (!ctx.onlyKeys(*click, o, "\"onClick\"", {"target", "op"})) return;
    const JsonNode* opNode = click->find("op");
    std::string target = ".", op;
    if (!opNode) {
        ctx.fail(*click, o, "\"onClick\" needs \"op\", the name of the operation to run");
        return;
    }
    if (!ctx.readText(*opNode, o, op)) return;
    const JsonNode* targetNode = click->find("target");
    if (targetNode && !ctx.readText(*targetNode, o, target)) return;
    UiButton* button = &b;
    ctx.reference(targetNode ? *targetNode : *click, o, target, [&ctx, button, o, op, opNode](ObjectId t) {
        button->target = t;
        ctx.afterReferences([&ctx, button, o, op, opNode, t] {
            GameObject& g = ctx.engine().world().at(t);
            for (auto& c : g.components())
                if (Behaviour* s = c->asBehaviour(); s && s->scriptType().findOp(op)) {
                    button->op = s->scriptType().findOp(op);
                    return;
                }
            ctx.fail(*opNode, o, "no script on " + ctx.engine().world().path(t) + " has the operation \"" + op + "\"");
        });
    });
}

void parseSlider(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& s = ctx.engine().add<UiSlider>(o);
    eachKey(ctx, n, o, "\"slider\"", {"min", "max", "value", "background", "fill", "interactable"},
            [&](const std::string& k, const JsonNode& v) {
                if (k == "min") ctx.readFloat(v, o, s.minValue);
                else if (k == "max") ctx.readFloat(v, o, s.maxValue);
                else if (k == "value") ctx.readFloat(v, o, s.value);
                else if (k == "background") ctx.readColor(v, o, s.background);
                else if (k == "fill") ctx.readColor(v, o, s.fill);
                else if (k == "interactable") ctx.readBool(v, o, s.interactable);
            });
}

void parseDriveControl(ParseContext& ctx, const JsonNode& n, ObjectId o) {
    auto& d = ctx.engine().add<UiDriveControl>(o);
    if (!ctx.onlyKeys(n, o, "\"driveControl\"", {"kind"})) return;
    const JsonNode* k = n.find("kind");
    int kind = 0;
    if (!k) ctx.fail(n, o, "\"driveControl\" needs \"kind\": wheel, left, right, gas or brake");
    else if (ctx.readChoice(*k, o, {"wheel", "left", "right", "gas", "brake"}, kind)) d.kind = DriveControlKind(kind);
}

} // namespace

void addBuiltinParsers(ComponentParsers& parsers) {
    parsers.add("mesh", parseMesh);
    parsers.add("camera", parseCamera);
    parsers.add("environment", parseEnvironment);
    parsers.add("canvas", parseCanvas);
    parsers.add("rect", parseRect);
    parsers.add("text", parseText);
    parsers.add("image", parseImage);
    parsers.add("button", parseButton);
    parsers.add("slider", parseSlider);
    parsers.add("driveControl", parseDriveControl);
}

} // namespace sky
