#include "scripts/platform/Script.h"

#include "engine/ui/UiComponents.h"

namespace sky {

GameObject* Script::object(ObjectId o, const char* what) const {
    World& w = engine().world();
    if (w.valid(o)) return w.get(o);
    log("error: " + scriptType().name + " on " + w.path(self()) + ": " + what +
        (o ? " on an object that no longer exists" : " on no object (the reference is empty)"));
    return nullptr;
}

void Script::setActive(ObjectId o, bool active) const {
    if (object(o, "setActive")) engine().world().setActive(o, active);
}

std::string Script::name(ObjectId o) const {
    GameObject* g = object(o, "name");
    return g ? g->name : std::string();
}

std::string Script::tag(ObjectId o) const {
    // Asking for a missing object's tag is routine in contact code; no log line for it.
    GameObject* g = engine().world().valid(o) ? engine().world().get(o) : nullptr;
    return g ? g->tag : std::string();
}

void Script::setTag(ObjectId o, std::string t) const {
    if (GameObject* g = object(o, "setTag")) g->tag = std::move(t);
}

void Script::setParent(ObjectId child, ObjectId parent) const {
    if (object(child, "setParent") && (!parent || object(parent, "setParent"))) engine().world().setParent(child, parent, true);
}

Vec3 Script::position(ObjectId o) const { return object(o, "position") ? engine().world().worldPosition(o) : Vec3(0); }

void Script::setPosition(ObjectId o, Vec3 p) const {
    if (object(o, "setPosition")) engine().world().setWorldPosition(o, p);
}

Vec3 Script::localPosition(ObjectId o) const {
    GameObject* g = object(o, "localPosition");
    return g ? g->localPosition : Vec3(0);
}

void Script::setLocalPosition(ObjectId o, Vec3 p) const {
    if (GameObject* g = object(o, "setLocalPosition")) g->localPosition = p;
}

Quat Script::rotation(ObjectId o) const {
    return object(o, "rotation") ? engine().world().worldRotation(o) : Quat(1, 0, 0, 0);
}

void Script::setRotation(ObjectId o, Quat q) const {
    if (object(o, "setRotation")) engine().world().setWorldRotation(o, q);
}

void Script::lookAt(ObjectId o, Vec3 p) const {
    if (!object(o, "lookAt")) return;
    World& w = engine().world();
    w.setWorldRotation(o, lookRotation(p - w.worldPosition(o)));
}

void Script::translate(ObjectId o, Vec3 d) const {
    if (!object(o, "translate")) return;
    World& w = engine().world();
    w.setWorldPosition(o, w.worldPosition(o) + w.worldRotation(o) * d);
}

void Script::rotate(ObjectId o, Vec3 ypr) const {
    if (GameObject* g = object(o, "rotate")) g->localRotation = glm::normalize(g->localRotation * quatFromYawPitchRoll(ypr));
}

void Script::loadScene(std::string_view name) const {
    if (!engine().sceneExists(name)) {
        log("error: " + scriptType().name + " asked for the scene \"" + std::string(name) + "\", which does not exist");
        return;
    }
    engine().requestScene(name);
}

ProgressStore& Script::store() const { return *engine().service<ProgressStore>(); }
GameSettings& Script::settings() const { return *engine().service<GameSettings>(); }

std::string Script::text(ObjectId o) const {
    GameObject* g = object(o, "text");
    UiText* t = g ? g->get<UiText>() : nullptr;
    if (g && !t) log("error: " + engine().world().path(o) + " has no text");
    return t ? t->text : std::string();
}

void Script::setText(ObjectId o, std::string s) const {
    GameObject* g = object(o, "setText");
    UiText* t = g ? g->get<UiText>() : nullptr;
    if (g && !t) log("error: " + engine().world().path(o) + " has no text");
    if (t) t->text = std::move(s);
}

float Script::sliderValue(ObjectId o) const {
    GameObject* g = object(o, "sliderValue");
    UiSlider* s = g ? g->get<UiSlider>() : nullptr;
    return s ? s->value : 0.0f;
}

void Script::setSliderValue(ObjectId o, float v) const {
    GameObject* g = object(o, "setSliderValue");
    UiSlider* s = g ? g->get<UiSlider>() : nullptr;
    if (s) s->value = std::clamp(v, s->minValue, s->maxValue);
}

} // namespace sky
