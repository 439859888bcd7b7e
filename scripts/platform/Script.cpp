#include "scripts/platform/Script.h"

#include <algorithm>

#include "engine/core/Controls.h"
#include "engine/core/Engine.h"
#include "engine/core/Visuals.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/ui/UiComponents.h"

namespace sky {

namespace {

// Stand-ins for services the platform does not have here: everything they do is harmless.
struct NoStore : ProgressStore {
    // Reads find nothing and writes report false, so a caller that checks the result knows its
    // value was not kept.
    bool hasKey(std::string_view) const override { return false; }
    int64_t getInt(std::string_view) const override { return 0; }
    bool setInt(std::string_view, int64_t) override { return false; }
    std::string getString(std::string_view) const override { return {}; }
    bool setString(std::string_view, std::string_view) override { return false; }
};
struct NoAds : AdsGateway {
    void start(const AdsSettings&) override {}
    void prepare() override {}
    void show(const std::string&) override {}
};
struct NoOpener : AddressOpener {
    // Fills in the error as well as returning false, so the caller has a reason to show.
    bool open(const std::string&, std::string& error) override {
        error = "no way to open addresses here";
        return false;
    }
};
struct NoSound : SoundPlayer {
    void play(Sound, float) override {}
    void setEngine(bool, float, float) override {}
};

// One stand-in of each kind per game, kept among its slots; the driving input is zeroed on every use so
// nobody steers it.
template <class Stand> struct StandIn { Stand stand; };
template <class Stand> Stand& standIn(Engine& engine) {
    Stand& s = engine.slots().get<StandIn<Stand>>().stand;
    if constexpr (std::is_same_v<Stand, DriveInput>) s = {};
    return s;
}

} // namespace

template <class T> T* Script::service(const char* what) const {
    T* s = engine_->service<T>();
    if (!s)
        log("error: " + scriptType().name + " on " + engine_->world().path(self()) + " asked for " + what +
            ", which this platform does not provide");
    return s;
}

// The gate for calls on objects. `what` is the name of the calling method, so the log line tells
// which call was given the bad handle.
GameObject* Script::object(ObjectId o, const char* what) const {
    World& w = engine_->world();
    if (w.valid(o)) return w.get(o);
    // valid() fails for an empty handle and for one whose object is gone; testing the handle
    // itself tells the two apart in the log.
    log("error: " + scriptType().name + " on " + w.path(self()) + ": " + what +
        (o ? " on an object that no longer exists" : " on no object (the reference is empty)"));
    return nullptr;
}

// Finds the first component of exactly this type, and resolve() relies on that match when it casts
// the result to T. Nothing is logged on a miss, so resolve() also serves to ask whether a script
// is there. A switched-off script is found too: WheelRotation resolves its car first and tests
// enabled() afterwards.
Behaviour* Script::scriptOn(ObjectId o, ComponentType type) const {
    const World& w = engine_->world();
    if (!w.valid(o)) return nullptr;
    for (auto& c : w.at(o).components())
        if (c->type() == type) return c->asBehaviour();
    return nullptr;
}

LaneGraph Script::laneGraph() const {
    return LaneGraph::build(roadPlacesOf(engine_->world()));
}

ObjectId Script::find(std::string_view name) const {
    return engine_->world().find(name);
}

// Only a bad parent is logged here; a name that matches no child is an ordinary answer.
ObjectId Script::child(ObjectId parent, std::string_view name) const {
    return object(parent, "child") ? engine_->world().childByName(parent, name) : ObjectId{};
}
// The silent test to make before calls that would log a dead handle.
bool Script::isValid(ObjectId o) const {
    return engine_->world().valid(o);
}
bool Script::activeInHierarchy(ObjectId o) const {
    return engine_->world().activeInHierarchy(o);
}
bool Script::activeSelf(ObjectId o) const {
    return engine_->world().activeSelf(o);
}

void Script::setActive(ObjectId o, bool active) const {
    if (object(o, "setActive")) engine_->world().setActive(o, active);
}

void Script::destroy(ObjectId o) const {
    if (object(o, "destroy")) engine_->world().destroy(o);
}

void Script::dontDestroyOnLoad(ObjectId o) const {
    if (object(o, "dontDestroyOnLoad")) engine_->world().markPersistent(o);
}

std::string Script::name(ObjectId o) const {
    GameObject* g = object(o, "name");
    return g ? g->name() : std::string();
}

std::string Script::tag(ObjectId o) const {
    // Asking for a missing object's tag is routine in contact code; no log line for it.
    const World& w = engine_->world();
    return w.valid(o) ? w.at(o).tag : std::string();
}

void Script::setTag(ObjectId o, std::string t) const {
    if (object(o, "setTag")) engine_->world().setTag(o, std::move(t));
}

void Script::setParent(ObjectId child, ObjectId parent) const {
    // An empty parent is let through without a log line, but a parent handle whose object is gone
    // stops the call and leaves the child where it was.
    if (object(child, "setParent") && (!parent || object(parent, "setParent")))
        engine_->world().setParent(child, parent, true);
}

// A dead handle reads as the world's origin, which is also a real place. Where the difference
// matters, test isValid first, as CarDriving does with the two ends of its route.
Vec3 Script::position(ObjectId o) const {
    return object(o, "position") ? engine_->world().worldPosition(o) : Vec3(0);
}

void Script::setPosition(ObjectId o, Vec3 p) const {
    if (object(o, "setPosition")) engine_->world().setWorldPosition(o, p, World::Move::Jump);
}

Vec3 Script::localPosition(ObjectId o) const {
    GameObject* g = object(o, "localPosition");
    return g ? g->localPosition() : Vec3(0);
}

void Script::setLocalPosition(ObjectId o, Vec3 p) const {
    if (object(o, "setLocalPosition")) engine_->world().setLocalPosition(o, p, World::Move::Jump);
}

Quat Script::rotation(ObjectId o) const {
    return object(o, "rotation") ? engine_->world().worldRotation(o) : Quat(1, 0, 0, 0);
}

void Script::setRotation(ObjectId o, Quat q) const {
    if (object(o, "setRotation")) engine_->world().setWorldRotation(o, q, World::Move::Jump);
}

void Script::lookAt(ObjectId o, Vec3 p) const {
    if (!object(o, "lookAt")) return;
    World& w = engine_->world();
    // The direction runs from the object to p, so p has to differ from the object's own position;
    // otherwise the vector is zero and points nowhere.
    w.setWorldRotation(o, lookRotation(p - w.worldPosition(o)));
}

void Script::translate(ObjectId o, Vec3 d) const {
    if (!object(o, "translate")) return;
    World& w = engine_->world();
    // The step is turned by the object's world rotation but not scaled: (0, 0, -2) goes two metres
    // forward whichever way the object faces.
    w.setWorldPosition(o, w.worldPosition(o) + w.worldRotation(o) * d);
}

void Script::setPlacement(ObjectId o, Vec3 p, Quat q) const {
    if (object(o, "setPlacement")) engine_->world().setWorldPlacement(o, p, q);
}

void Script::rotate(ObjectId o, Vec3 ypr) const {
    rotate(o, quatFromYawPitchRoll(ypr));
}

void Script::rotate(ObjectId o, Quat turn) const {
    // Multiplying on the right applies the turn about the object's own axes; on the left it would
    // turn about its parent's. Normalizing keeps rounding errors from building up in something
    // turned every frame, such as a wheel.
    if (GameObject* g = object(o, "rotate"))
        engine_->world().setLocalRotation(o, glm::normalize(g->localRotation() * turn));
}

bool Script::isKinematic(ObjectId o) const {
    // The object is checked before the service is asked for, so a dead handle costs one log line
    // and not two. The other physics and animation calls on an object keep the same order.
    auto* physics = object(o, "isKinematic") ? service<BodyControl>("physics") : nullptr;
    // False also covers a dead handle and missing physics, not just a body that moves freely.
    return physics && physics->isKinematic(o);
}

void Script::setKinematic(ObjectId o, bool kinematic) const {
    auto* physics = object(o, "setKinematic") ? service<BodyControl>("physics") : nullptr;
    if (!physics) return;
    // An object without a rigid body is reported here and never reaches the physics service.
    if (!physics->hasBody(o)) {
        log("error: " + scriptType().name + " on " + engine_->world().path(self()) + ": setKinematic on " +
            engine_->world().path(o) + ", which has no rigid body");
        return;
    }
    physics->setKinematic(o, kinematic);
}

Vec3 Script::velocity(ObjectId o) const {
    auto* physics = object(o, "velocity") ? service<BodyControl>("physics") : nullptr;
    return physics ? physics->velocity(o) : Vec3(0);
}

bool Script::colliderBox(ObjectId o, Box& out) const {
    GameObject* g = object(o, "colliderBox");
    const Collider* c = g ? g->get<Collider>() : nullptr;
    // Covers a dead handle, no collider and another shape alike; `out` is left untouched in each
    // case.
    if (!c || c->shape != ColliderShape::Box) return false;
    out = {c->center, c->size};
    return true;
}

void Script::setColliderBox(ObjectId o, const Box& box) const {
    GameObject* g = object(o, "setColliderBox");
    Collider* c = g ? g->get<Collider>() : nullptr;
    // Testing g first keeps a dead handle out of this message, since object() has already logged
    // it.
    if (g && (!c || c->shape != ColliderShape::Box))
        return log("error: " + engine_->world().path(o) + " has no box collider to resize");
    // Only a dead handle gets this far with c null.
    if (!c) return;
    // What counts is being on in the hierarchy: an object switched on itself but under a parent
    // that is off can still be resized.
    if (g->activeInHierarchy())
        return log("error: " + scriptType().name + " on " + engine_->world().path(self()) + ": " +
                   engine_->world().path(o) + " is on already; its collider is resized only while off");
    c->center = box.center;
    c->size = box.size;
}

Script::RaycastHit Script::raycast(Vec3 from, Vec3 to, ObjectId skip) const {
    auto* physics = service<PhysicsQuery>("raycasts");
    // Without physics the answer is hit false, which a caller reads as a clear way.
    if (!physics) return {};
    RayHit h = physics->raycast(from, to, skip);
    // Filled by position, so the order here must follow the declaration of RaycastHit.
    return {h.hit, h.distance, h.point, h.object, h.body};
}

Script::RaycastHit Script::boxCast(Vec3 from, Vec3 to, Vec3 halfExtents, Quat rotation,
                                   std::span<const std::string_view> tags, ObjectId skip) const {
    auto* physics = service<PhysicsQuery>("box casts");
    if (!physics) return {};
    // PhysicsQuery takes `skip` before `tags`, the reverse of this method's own order.
    RayHit h = physics->boxCast(from, to, halfExtents, rotation, skip, tags);
    return {h.hit, h.distance, h.point, h.object, h.body};
}

Vec3 Script::drawnPosition(ObjectId o) const {
    if (!object(o, "drawnPosition")) return Vec3(0);
    // The engine sets this same blend once the frame is over; scripts run before that.
    engine_->world().setDrawBlend(float(engine_->fixedStepAlpha()));
    // The blend has to be set before this read, or the place would be worked out with the blend
    // left from earlier.
    return engine_->world().drawTransform(o).position;
}

Quat Script::drawnRotation(ObjectId o) const {
    if (!object(o, "drawnRotation")) return Quat(1, 0, 0, 0);
    // Sets the blend itself, so it does not depend on drawnPosition having been called first.
    engine_->world().setDrawBlend(float(engine_->fixedStepAlpha()));
    return engine_->world().drawTransform(o).rotation;
}

void Script::playAnimation(ObjectId o, std::string_view clip) const {
    auto* player = object(o, "playAnimation") ? service<AnimationControl>("animation") : nullptr;
    // A null player has been logged already, by object() or service(); this line is for a clip
    // that play() refused.
    if (player && !player->play(o, clip))
        log("error: " + scriptType().name + " on " + engine_->world().path(self()) + ": " +
            engine_->world().path(o) + " has no animation clip \"" + std::string(clip) + "\"");
}

void Script::stopAnimation(ObjectId o) const {
    auto* player = object(o, "stopAnimation") ? service<AnimationControl>("animation") : nullptr;
    if (player) player->stop(o);
}

double Script::deltaTime() const {
    return engine_->clock().deltaTime;
}
double Script::time() const {
    return engine_->clock().time;
}
double Script::timeScale() const {
    return engine_->clock().timeScale;
}
void Script::setTimeScale(double s) const {
    engine_->clock().timeScale = s < 0 ? 0 : s;
}

bool Script::invoke(std::string_view op, double delay) {
    return engine_->invoke(*this, op, delay);
}
void Script::cancelInvoke() {
    engine_->cancelInvoke(*this);
}
void Script::cancelInvoke(std::string_view op) {
    engine_->cancelInvoke(*this, op);
}

uint32_t Script::moveTween(const MoveTweenDesc& desc) const {
    // With a dead target no tween is started and 0 comes back.
    if (!object(desc.target, "moveTween")) return 0;
    return engine_->tweens().move(desc, time());
}

bool Script::sceneExists(std::string_view name) const {
    return engine_->sceneExists(name);
}

void Script::loadScene(std::string_view name) const {
    // An unknown name is logged and dropped here, so no load is requested and the current scene
    // goes on.
    if (!engine_->sceneExists(name)) {
        log("error: " + scriptType().name + " asked for the scene \"" + std::string(name) +
            "\", which does not exist");
        return;
    }
    engine_->requestScene(name);
}

const std::string& Script::activeSceneName() const {
    return engine_->activeScene();
}

ProgressStore& Script::store() const {
    // Callers get a reference and need no null test; without a store they read defaults and their
    // writes report false.
    auto* s = service<ProgressStore>("the progress store");
    return s ? *s : standIn<NoStore>(*engine_);
}
GameSettings& Script::settings() const {
    auto* s = service<GameSettings>("the game settings");
    return s ? *s : standIn<GameSettings>(*engine_);
}
AdsGateway& Script::ads() const {
    auto* s = service<AdsGateway>("the advertising gateway");
    return s ? *s : standIn<NoAds>(*engine_);
}
AddressOpener& Script::addressOpener() const {
    auto* s = service<AddressOpener>("a way to open addresses");
    return s ? *s : standIn<NoOpener>(*engine_);
}
SoundPlayer& Script::sound() const {
    auto* s = service<SoundPlayer>("sound");
    return s ? *s : standIn<NoSound>(*engine_);
}
const DriveInput& Script::driveInput() const {
    auto* s = service<DriveInput>("the driving input");
    return s ? *s : standIn<DriveInput>(*engine_);
}

GameSlots& Script::slots() const {
    return engine_->slots();
}

int Script::randomRange(int minInclusive, int maxExclusive) const {
    return engine_->random().range(minInclusive, maxExclusive);
}

void Script::log(std::string_view line) const {
    engine_->log().line(line);
}

std::string Script::text(ObjectId o) const {
    GameObject* g = object(o, "text");
    UiText* t = g ? g->get<UiText>() : nullptr;
    // A dead handle was logged by object(), so this line is only for a live object without a text.
    // The caller gets an empty string either way, just as for a text that is empty.
    if (g && !t) log("error: " + engine_->world().path(o) + " has no text");
    return t ? t->text : std::string();
}

void Script::setText(ObjectId o, std::string s) const {
    GameObject* g = object(o, "setText");
    UiText* t = g ? g->get<UiText>() : nullptr;
    if (g && !t) log("error: " + engine_->world().path(o) + " has no text");
    // Written without comparing, so a script that calls this every frame should remember what it
    // last showed.
    if (t) t->text = std::move(s);
}

float Script::sliderValue(ObjectId o) const {
    GameObject* g = object(o, "sliderValue");
    UiSlider* s = g ? g->get<UiSlider>() : nullptr;
    // Unlike text(), a live object without a slider gives 0 with no log line.
    return s ? s->value : 0.0f;
}

Vec4 Script::imageColour(ObjectId o) const {
    GameObject* g = object(o, "imageColour");
    UiImage* i = g ? g->get<UiImage>() : nullptr;
    if (g && !i) log("error: " + engine_->world().path(o) + " has no image");
    return i ? i->color : Vec4(0.0f);
}

void Script::setImageColour(ObjectId o, Vec4 rgba) const {
    GameObject* g = object(o, "setImageColour");
    UiImage* i = g ? g->get<UiImage>() : nullptr;
    if (g && !i) log("error: " + engine_->world().path(o) + " has no image");
    // Each channel is clamped on its own, so 1.2 is stored as 1 and imageColour then reads back 1.
    if (i) i->color = glm::clamp(rgba, Vec4(0.0f), Vec4(1.0f));
}

void Script::setSliderValue(ObjectId o, float v) const {
    GameObject* g = object(o, "setSliderValue");
    UiSlider* s = g ? g->get<UiSlider>() : nullptr;
    // Held to the slider's own range: on one from 0 to 1, a value of 1.5 is stored as 1.
    // std::clamp needs minValue to be no greater than maxValue.
    if (s) s->value = std::clamp(v, s->minValue, s->maxValue);
}

void Script::setMeshColour(ObjectId o, Vec3 rgb) const {
    GameObject* g = object(o, "setMeshColour");
    MeshRenderer* m = g ? g->get<MeshRenderer>() : nullptr;
    if (g && !m) log("error: " + engine_->world().path(o) + " has no mesh");
    // Clamped like an image's colour, but with no alpha channel to set.
    if (m) m->material.color = glm::clamp(rgb, Vec3(0), Vec3(1));
}

void Script::setMeshBox(ObjectId o, Vec3 size, Vec3 offset) const {
    GameObject* g = object(o, "setMeshBox");
    MeshRenderer* m = g ? g->get<MeshRenderer>() : nullptr;
    if (g && !m) log("error: " + engine_->world().path(o) + " has no mesh");
    if (!m) return;
    // Changes only what is drawn; the collider keeps its size unless setColliderBox is called as
    // well.
    m->size = size;
    m->offset = offset;
}

} // namespace sky
