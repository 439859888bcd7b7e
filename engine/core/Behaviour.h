#pragma once
#include "engine/core/Component.h"
#include "engine/core/ObjectId.h"

namespace sky {

class Engine;
class Script;
class ScriptType;

// Base of every script: the engine's calls into it. Scripts derive from the platform's Script, which
// adds the calls out of it. All calls come on the game thread, in the frame order of Engine::frame.
class Behaviour : public Component {
  public:
    // Creation call: the first time the object becomes active; at once, inside the activation.
    virtual void awake() {}
    // First-frame call: before the first per-frame call, in the frame after creation (or the same frame
    // when the scene was loaded at its start).
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDestroy() {}
    // Contacts, reported after the physics step; `other` is the other party.
    virtual void onCollisionEnter(ObjectId /*other*/) {}
    virtual void onTriggerEnter(ObjectId /*other*/) {}
    virtual void onTriggerStay(ObjectId /*other*/) {}
    virtual void onTriggerExit(ObjectId /*other*/) {}

    virtual const ScriptType& scriptType() const = 0;
    Behaviour* asBehaviour() override { return this; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    ObjectId self() const { return self_; }
    bool started() const { return started_; }

  private:
    // The engine stays out of reach of the game's scripts: they see the platform's Script only.
    friend class Engine;
    friend class Script;
    Engine* engine_ = nullptr;
    ObjectId self_;
    bool enabled_ = true;
    bool started_ = false;
};

// Scripts are components whose identity is their script class.
template <class Derived, class Base = Behaviour> class ScriptOf : public Base {
  public:
    static ComponentType staticType() { return componentTypeOf<Derived>(); }
    ComponentType type() const override { return staticType(); }
    const ScriptType& scriptType() const override { return Derived::scriptTypeInfo(); }
};

} // namespace sky
