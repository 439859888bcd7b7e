#include "scripts/flow/Loading.h"

#include <array>

namespace sky {

namespace {
// The two loading scenes' targets, each a slot of its own.
struct LoadingTarget {
    std::string scene;
};
struct Loading1Target {
    std::string scene;
};
} // namespace

std::string& Loading::Levelname(GameSlots& game) {
    return game.get<LoadingTarget>().scene;
}
std::string& Loading1::Levelname(GameSlots& game) {
    return game.get<Loading1Target>().scene;
}

const ScriptType& Loading::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<Loading>("Loading")
                                       .field("Bus", &Loading::Bus)
                                       .required()
                                       .field("endpoint", &Loading::endpoint)
                                       .required()
                                       .field("LoadingText", &Loading::LoadingText)
                                       .required()
                                       .field("CaptionBox", &Loading::CaptionBox)
                                       .required()
                                       .op("LoadText", &Loading::LoadText)
                                       .op("LoadLevel", &Loading::LoadLevel)
                                       .build();
    return type;
}

void Loading::start() {
    Vec3 end = position(endpoint);
    MoveTweenDesc drive;
    drive.target = Bus;
    drive.axes = AxisX | AxisZ;
    drive.values = Vec3(end.x, 0, end.z);
    drive.local = true; // the end point's world x and z, applied in the bus's parent's coordinates
    drive.duration = 6;
    moveTween(drive);
    setText(LoadingText, "");
    setActive(CaptionBox, false);
    invoke("LoadText", 1.0);
    invoke("LoadLevel", 4.0);
}

void Loading::LoadText() {
    invoke("LoadText", 0.3);
    static const std::array<const char*, 9> steps = {"",      "L",      "LO",      "LOA",       "LOAD",
                                                     "LOADI", "LOADIN", "LOADING", "LOADING..."};
    std::string caption = text(LoadingText);
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        if (caption == steps[i]) {
            setText(LoadingText, steps[i + 1]);
            setActive(CaptionBox, true);
            return;
        }
    cancelInvoke("LoadText");
}

namespace {
// Where a loading scene goes on to: its target, or "Menu" when the target is empty or names no scene
// (a loading screen must never be a dead end).
std::string nextScene(const Script& from, const std::string& target) {
    if (target.empty()) return "Menu";
    if (from.sceneExists(target)) return target;
    from.log("error: the loading scene's target \"" + target + "\" is no scene; going to \"Menu\" instead");
    return "Menu";
}
} // namespace

void Loading::LoadLevel() {
    loadScene(nextScene(*this, Levelname(slots())));
}

const ScriptType& Loading1::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<Loading1>("Loading1").build();
    return type;
}

void Loading1::start() {
    loadScene(nextScene(*this, Levelname(slots())));
}

} // namespace sky
