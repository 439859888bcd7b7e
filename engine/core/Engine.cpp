#include "engine/core/Engine.h"

#include "engine/core/StepPose.h"

namespace sky {

Engine::Engine() : tweens_(world_), animations_(world_, log_, clock_.time) {
    world_.setListener(this);
    provide<AnimationControl>(&animations_);
}

Engine::~Engine() {
    world_.setListener(nullptr);
}

Component& Engine::addComponent(ObjectId id, std::unique_ptr<Component> component) {
    GameObject& o = world_.at(id);
    Component& c = *o.components_.emplace_back(std::move(component));
    if (c.type() == StepPose::staticType()) stepped_.push_back(id);
    if (Behaviour* b = c.asBehaviour()) {
        b->engine_ = this;
        b->self_ = id;
        // A script added to an object that already had its creation call gets its own now.
        if (o.awoken_ && o.live_) {
            scripts_.push_back({id, b});
            pendingStart_.push_back({id, b});
            b->awake();
        }
    }
    return c;
}

void Engine::objectsAwoken(const std::vector<ObjectId>& ids) {
    for (ObjectId id : ids) {
        GameObject* o = world_.get(id);
        if (!o) continue;
        for (auto& c : o->components_)
            if (Behaviour* b = c->asBehaviour()) {
                scripts_.push_back({id, b});
                pendingStart_.push_back({id, b});
            }
    }
    // Creation calls after all are registered, parents first; an object destroyed by an earlier call
    // gets none. A call may make or destroy objects and add components to its own: the object is looked
    // up again and its components counted afresh after every call.
    for (ObjectId id : ids) {
        size_t count = world_.valid(id) ? world_.at(id).components_.size() : 0;
        for (size_t i = 0; i < count && world_.valid(id); ++i)
            if (Behaviour* b = world_.at(id).components_[i]->asBehaviour()) b->awake();
    }
}

void Engine::objectDestroying(ObjectId id) {
    if (!world_.at(id).awoken_) return;
    for (size_t i = 0; world_.get(id) && i < world_.at(id).components_.size(); ++i)
        if (Behaviour* b = world_.at(id).components_[i]->asBehaviour()) b->onDestroy();
}

bool Engine::invoke(Behaviour& script, std::string_view op, double delay) {
    const OpDesc* d = script.scriptType().findOp(op);
    if (!d) {
        log_.line("error: " + script.scriptType().name + " on " + world_.path(script.self()) +
                  " has no operation \"" + std::string(op) + "\" to schedule");
        return false;
    }
    scheduler_.schedule(clock_.time, delay, script.self(), &script, d);
    return true;
}

void Engine::cancelInvoke(Behaviour& script, std::string_view op) {
    scheduler_.cancel(&script, op);
}

void Engine::requestScene(std::string_view name) {
    pendingScene_ = std::string(name);
    scenePending_ = true;
}

bool Engine::loadSceneNow(std::string_view name) {
    requestScene(name);
    applySceneLoad();
    return fatal_.empty();
}

bool Engine::prepareSceneLoad() {
    if (!scenePending_ || scenePrepared_) return false;
    endScene();
    if (loader_ && loader_->exists(pendingScene_)) loader_->prepare(pendingScene_);
    scenePrepared_ = true;
    return true;
}

// The current scene, its steps and its scripts go; persistent objects stay.
void Engine::endScene() {
    world_.destroyScene();
    scheduler_.purge([this](ObjectId id) { return world_.valid(id); });
    compactScripts();
}

void Engine::applySceneLoad() {
    if (!scenePrepared_) endScene();
    scenePrepared_ = false;
    scenePending_ = false;
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    if (!loader_ || !loader_->exists(name)) {
        fatal_ = "error: no scene named \"" + name + "\"";
        return;
    }
    activeScene_ = name;
    ++sceneLoads_;
    // A scene starts at normal speed whatever the last one left (a pause page's 0), as Retry and Home do.
    clock_.timeScale = 1;
    std::string err = loader_->load(*this, name);
    if (!err.empty()) fatal_ = err;
}

bool Engine::runnable(const ScriptRef& r) const {
    const GameObject* o = world_.get(r.owner);
    return o && o->activeInHierarchy_ && !o->destroyPending_ && r.script->enabled();
}

void Engine::runStarts() {
    std::vector<ScriptRef> batch;
    batch.swap(pendingStart_);
    for (auto& r : batch) {
        if (!world_.get(r.owner) || world_.at(r.owner).destroyPending_) continue;
        if (!runnable(r)) {
            pendingStart_.push_back(r); // starts when its object is active and it is enabled
            continue;
        }
        r.script->started_ = true;
        r.script->start();
    }
}

void Engine::runUpdates(bool late) {
    size_t count = scripts_.size(); // scripts created during this walk wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        ScriptRef r = scripts_[i];
        if (!runnable(r) || !r.script->started_) continue;
        if (late)
            r.script->lateUpdate();
        else
            r.script->update();
    }
}

void Engine::runSteps() {
    scheduler_.beginPhase(clock_.time);
    Scheduler::Due due;
    while (scheduler_.popDue(due)) {
        if (world_.valid(due.owner)) due.op->call(*due.script);
    }
    scheduler_.endPhase();
}

void Engine::compactScripts() {
    auto gone = [this](const ScriptRef& r) { return world_.get(r.owner) == nullptr; };
    std::erase_if(scripts_, gone);
    std::erase_if(pendingStart_, gone);
}

void Engine::forEachScript(ObjectId id, const std::function<void(Behaviour&)>& f) {
    // Only the scripts the object had when the walk began; a call may destroy it or add more.
    size_t count = world_.valid(id) ? world_.at(id).components_.size() : 0;
    for (size_t i = 0; i < count && world_.valid(id) && world_.activeInHierarchy(id); ++i)
        if (Behaviour* b = world_.at(id).components_[i]->asBehaviour(); b && b->enabled()) f(*b);
}

void Engine::reportContact(const ContactEvent& event) {
    contacts_.push_back(event);
}

void Engine::deliverContacts() {
    std::vector<ContactEvent> events;
    events.swap(contacts_);
    for (const ContactEvent& e : events) {
        forEachScript(e.self, [&](Behaviour& b) {
            switch (e.kind) {
            case ContactEvent::Kind::CollisionEnter:
                b.onCollisionEnter(e.other);
                break;
            case ContactEvent::Kind::TriggerEnter:
                b.onTriggerEnter(e.other);
                break;
            case ContactEvent::Kind::TriggerStay:
                b.onTriggerStay(e.other);
                break;
            case ContactEvent::Kind::TriggerExit:
                b.onTriggerExit(e.other);
                break;
            }
        });
    }
    // Objects destroyed by the calls are gone before the next step.
    world_.flushDestroyed();
}

void Engine::frame(double realSeconds) {
    clock_.advance(realSeconds);
    if (scenePending_) applySceneLoad();

    accumulator_ += clock_.deltaTime;
    int steps = 0;
    while (accumulator_ >= kFixedStep - 1e-9 && steps < kMaxFixedStepsPerFrame) {
        for (auto* s : std::vector<FixedStepper*>(steppers_))
            s->fixedStep(kFixedStep);
        recordStepPoses();
        deliverContacts();
        accumulator_ -= kFixedStep;
        ++steps;
    }
    if (steps == kMaxFixedStepsPerFrame && accumulator_ > kFixedStep) accumulator_ = 0; // no snowballing
    if (accumulator_ < 0) accumulator_ = 0;
    world_.flushDestroyed();

    runStarts();
    runUpdates(false);
    world_.flushDestroyed();
    runSteps();
    world_.flushDestroyed();
    tweens_.update(clock_.time);
    animations_.update(clock_.time);
    runUpdates(true);
    world_.flushDestroyed();
    compactScripts();
    world_.setDrawBlend(float(fixedStepAlpha()));
}

void Engine::recordStepPoses() {
    std::erase_if(stepped_, [this](ObjectId id) { return !world_.get(id); });
    for (ObjectId id : stepped_) {
        GameObject& o = world_.at(id);
        o.get<StepPose>()->record(o.localPosition_, o.localRotation_);
    }
}

} // namespace sky
