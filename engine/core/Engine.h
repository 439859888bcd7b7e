#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/GameSlots.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/ScriptType.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

namespace sky {

// Builds a scene by name into the engine's world (the scene files live behind it).
class SceneLoader {
  public:
    virtual ~SceneLoader() = default;
    virtual bool exists(std::string_view name) const = 0;
    // Creates and commits the scene's objects. Returns "" on success, else the whole error message.
    virtual std::string load(Engine& engine, std::string_view name) = 0;
    // Reads ahead what load(name) will need (its files), so that the load itself takes less; what it
    // finds wrong is reported by the load. Optional.
    virtual void prepare(std::string_view name) { (void)name; }
};

// Something stepped at the fixed physics rate, on game time (the physics world).
class FixedStepper {
  public:
    virtual ~FixedStepper() = default;
    virtual void fixedStep(double dt) = 0;
};

// A physics contact, collected during a fixed step and handed to the scripts of `self` after it.
struct ContactEvent {
    enum class Kind { CollisionEnter, TriggerEnter, TriggerStay, TriggerExit };
    Kind kind;
    ObjectId self;  // whose scripts hear of it
    ObjectId other; // the other party
};

// The engine context: one per game. Owns the world, the clock, the steps, the tweens, the animation
// clips, the log, the random numbers, the scene flow and the game's slots that outlive scenes, and runs
// the frame. Passed explicitly; there are no globals.
class Engine : private WorldListener {
  public:
    static constexpr double kFixedStep = 1.0 / 60.0;
    static constexpr int kMaxFixedStepsPerFrame = 8; // a 7.5 fps frame still takes every step

    Engine();
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    World& world() { return world_; }
    const World& world() const { return world_; }
    Scheduler& scheduler() { return scheduler_; }
    TweenEngine& tweens() { return tweens_; }
    // Also the AnimationControl service, provided from construction on.
    AnimationEngine& animations() { return animations_; }
    Clock& clock() { return clock_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    const ScriptRegistry& scripts() const { return registry_; }
    ScriptRegistry& scripts() { return registry_; }
    // The values that belong to this game rather than to a scene (the design's static slots).
    GameSlots& slots() { return slots_; }

    // Attaches a component to an object that is not yet committed or is live. Scripts attached to a live,
    // active object get their creation call at once.
    Component& addComponent(ObjectId id, std::unique_ptr<Component> component);
    template <class T, class... A> T& add(ObjectId id, A&&... args) {
        return static_cast<T&>(addComponent(id, std::make_unique<T>(std::forward<A>(args)...)));
    }

    // Schedules the script's operation `op` after `delay` seconds of game time. An unknown operation is
    // a script error: one log line, nothing scheduled, false.
    bool invoke(Behaviour& script, std::string_view op, double delay);
    void cancelInvoke(Behaviour& script, std::string_view op = {});

    // Scene flow. A request takes effect at the start of the next frame; the last request wins. Every load
    // sets the time scale back to 1.
    void setSceneLoader(SceneLoader* loader) { loader_ = loader; }
    bool sceneExists(std::string_view name) const { return loader_ && loader_->exists(name); }
    void requestScene(std::string_view name);
    // The scene requested for the next frame, "" when none is.
    std::string_view requestedScene() const { return scenePending_ ? std::string_view(pendingScene_) : ""; }
    // The first half of a requested load, for a frame of its own that draws nothing (a window's): the
    // current scene ends and the loader reads the new one ahead, so the next frame() only builds it and no
    // frame takes the whole load. Takes no game time. False when no load is requested or this one is
    // prepared already.
    bool prepareSceneLoad();
    // Loads at once (start-up, tests). Returns false and sets fatalError() when the scene cannot load.
    bool loadSceneNow(std::string_view name);
    const std::string& activeScene() const { return activeScene_; }
    // Counts the scene loads so far: tells a new attempt at the same scene from the one before.
    uint64_t sceneLoads() const { return sceneLoads_; }
    // A scene that failed to load: the game cannot go on. Empty while all is well.
    const std::string& fatalError() const { return fatal_; }

    void addFixedStepper(FixedStepper* s) { steppers_.push_back(s); }
    void removeFixedStepper(FixedStepper* s) { std::erase(steppers_, s); }
    // How far drawing is between the last fixed step and the next, 0 to 1.
    double fixedStepAlpha() const { return accumulator_ / kFixedStep; }

    // One frame of `realSeconds` of real time, in this order: the requested scene load; fixed physics
    // steps; first-frame calls; per-frame calls; due scheduled steps; tweens, then animation clips;
    // after-movement calls.
    void frame(double realSeconds);

    // Per-engine services the platform layer provides (store, advertising, audio...), by type.
    template <class T> void provide(T* service) { services_[componentTypeOf<T>()] = service; }
    template <class T> T* service() const {
        auto it = services_.find(componentTypeOf<T>());
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Physics reports contacts here during a fixed step (never calling a script from inside the solver);
    // the engine hands them to the scripts right after the step, in the order reported.
    void reportContact(const ContactEvent& event);

  private:
    struct ScriptRef {
        ObjectId owner;
        Behaviour* script;
    };
    void objectsAwoken(const std::vector<ObjectId>& ids) override;
    void objectDestroying(ObjectId id) override;
    void applySceneLoad();
    void endScene();
    void runStarts();
    void runUpdates(bool late);
    void runSteps();
    void compactScripts();
    bool runnable(const ScriptRef& r) const;
    void recordStepPoses();
    void deliverContacts();
    // Calls f for each enabled script of an active object, in creation order (a script not started yet
    // hears of contacts too). Safe when a call destroys the object or creates objects.
    void forEachScript(ObjectId id, const std::function<void(Behaviour&)>& f);

    GameSlots slots_; // first, so that it outlives the objects whose scripts read it when they go
    World world_;
    Clock clock_;
    Log log_;
    Random random_;
    Scheduler scheduler_;
    TweenEngine tweens_;
    AnimationEngine animations_;
    ScriptRegistry registry_;
    SceneLoader* loader_ = nullptr;
    std::string activeScene_;
    uint64_t sceneLoads_ = 0;
    std::string pendingScene_;
    bool scenePending_ = false;
    bool scenePrepared_ = false; // the scene has ended and the loader has read ahead
    std::string fatal_;
    std::vector<ScriptRef> scripts_;
    std::vector<ScriptRef> pendingStart_;
    std::vector<FixedStepper*> steppers_;
    std::vector<ContactEvent> contacts_;
    std::vector<ObjectId> stepped_; // objects with a StepPose
    double accumulator_ = 0;
    std::unordered_map<const void*, void*> services_;
};

} // namespace sky
