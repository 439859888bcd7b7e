#include "engine/core/Engine.h"

#include "engine/core/StepPose.h"

namespace sky {

Engine::Engine() : tweens_(world_) { world_.setListener(this); }

Engine::~Engine() {
    world_.setListener(nullptr);
}

Component& Engine::addComponent(ObjectId id, std::unique_ptr<Component> component) {
    GameObject& o = world_.at(id);
    Component& c = *component;
    o.components.push_back(std::move(component));
    if (c.type() == StepPose::staticType()) stepped_.push_back(id);
    if (Behaviour* b = c.asBehaviour()) {
        b->engine_ = this;
        b->self_ = id;
        // A script added to an object that already had its creation call gets its own now.
        if (o.awoken && o.live) {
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
        // Index loop: a creation call may add components to its own object.
        for (size_t i = 0; i < o->components.size(); ++i) {
            Behaviour* b = o->components[i]->asBehaviour();
            if (!b) continue;
            scripts_.push_back({id, b});
            pendingStart_.push_back({id, b});
        }
    }
    // Creation calls after all are registered, parents first; an object destroyed by an earlier call
    // gets none.
    for (ObjectId id : ids) {
        GameObject* o = world_.get(id);
        for (size_t i = 0; o && world_.valid(id) && i < o->components.size(); ++i)
            if (Behaviour* b = o->components[i]->asBehaviour()) b->awake();
    }
}

void Engine::objectDestroying(ObjectId id) {
    GameObject& o = world_.at(id);
    if (!o.awoken) return;
    for (size_t i = 0; i < o.components.size(); ++i)
        if (Behaviour* b = o.components[i]->asBehaviour()) b->onDestroy();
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

void Engine::cancelInvoke(Behaviour& script, std::string_view op) { scheduler_.cancel(&script, op); }

void Engine::requestScene(std::string_view name) {
    pendingScene_ = std::string(name);
    scenePending_ = true;
}

bool Engine::loadSceneNow(std::string_view name) {
    requestScene(name);
    applySceneLoad();
    return fatal_.empty();
}

void Engine::applySceneLoad() {
    scenePending_ = false;
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    world_.destroyScene();
    scheduler_.purge([this](ObjectId id) { return world_.valid(id); });
    compactScripts();
    if (!loader_ || !loader_->exists(name)) {
        fatal_ = "error: no scene named \"" + name + "\"";
        return;
    }
    activeScene_ = name;
    std::string err = loader_->load(*this, name);
    if (!err.empty()) fatal_ = err;
}

bool Engine::runnable(const ScriptRef& r) const {
    const GameObject* o = world_.get(r.owner);
    return o && o->activeInHierarchy && !o->destroyPending && r.script->enabled();
}

void Engine::runStarts() {
    std::vector<ScriptRef> batch;
    batch.swap(pendingStart_);
    for (auto& r : batch) {
        if (!world_.get(r.owner) || world_.at(r.owner).destroyPending) continue;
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
        if (late) r.script->lateUpdate();
        else r.script->update();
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
    GameObject* o = world_.get(id);
    for (size_t i = 0; o && world_.valid(id) && i < o->components.size(); ++i)
        if (Behaviour* b = o->components[i]->asBehaviour(); b && b->enabled()) f(*b);
}

void Engine::frame(double realSeconds) {
    clock_.advance(realSeconds);
    if (scenePending_) applySceneLoad();

    accumulator_ += clock_.deltaTime;
    int steps = 0;
    while (accumulator_ >= kFixedStep - 1e-9 && steps < kMaxFixedStepsPerFrame) {
        for (auto* s : steppers_) s->fixedStep(kFixedStep);
        recordStepPoses();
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
    runUpdates(true);
    world_.flushDestroyed();
    compactScripts();
    world_.setDrawBlend(float(fixedStepAlpha()));
}

void Engine::recordStepPoses() {
    std::erase_if(stepped_, [this](ObjectId id) { return !world_.get(id); });
    for (ObjectId id : stepped_) {
        GameObject& o = world_.at(id);
        o.get<StepPose>()->record(o.localPosition, o.localRotation);
    }
}

} // namespace sky
