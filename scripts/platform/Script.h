#pragma once
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/store/ProgressStore.h"
#include "scripts/platform/Services.h"

namespace sky {

// The base of every game script and everything a script may ask of the engine. A script reaches objects
// through ObjectId handles; a call on a handle that is no longer valid logs one line and does nothing.
class Script : public Behaviour {
protected:
    // Objects.
    ObjectId gameObject() const { return self(); }
    ObjectId find(std::string_view name) const { return engine().world().find(name); }
    bool isValid(ObjectId o) const { return engine().world().valid(o); }
    bool activeInHierarchy(ObjectId o) const { return engine().world().activeInHierarchy(o); }
    bool activeSelf(ObjectId o) const { return engine().world().activeSelf(o); }
    void setActive(ObjectId o, bool active) const;
    void destroy(ObjectId o) const { engine().world().destroy(o); }
    void dontDestroyOnLoad(ObjectId o) const { engine().world().markPersistent(o); }
    std::string name(ObjectId o) const;
    std::string tag(ObjectId o) const;
    void setTag(ObjectId o, std::string tag) const;
    void setParent(ObjectId child, ObjectId parent) const; // keeps the world placement

    // Placement.
    Vec3 position(ObjectId o) const;
    void setPosition(ObjectId o, Vec3 world) const;
    Vec3 localPosition(ObjectId o) const;
    void setLocalPosition(ObjectId o, Vec3 local) const;
    Quat rotation(ObjectId o) const;
    void setRotation(ObjectId o, Quat world) const;
    // Turns the object's forward (-Z) toward a world point, keeping the world's up.
    void lookAt(ObjectId o, Vec3 worldPoint) const;
    void translate(ObjectId o, Vec3 alongOwnAxes) const;
    void rotate(ObjectId o, Vec3 yawPitchRollDegrees) const; // about its own axes

    // Time.
    double deltaTime() const { return engine().clock().deltaTime; }
    double time() const { return engine().clock().time; }
    double timeScale() const { return engine().clock().timeScale; }
    void setTimeScale(double s) const { engine().clock().timeScale = s < 0 ? 0 : s; }

    // Scheduled steps of this script's own operations.
    bool invoke(std::string_view op, double delay) { return engine().invoke(*this, op, delay); }
    void cancelInvoke() { engine().cancelInvoke(*this); }
    void cancelInvoke(std::string_view op) { engine().cancelInvoke(*this, op); }

    // Tweens.
    uint32_t moveTween(const MoveTweenDesc& desc) const { return engine().tweens().move(desc, time()); }

    // Scenes: the load takes effect after the current operation, at the start of the next frame.
    void loadScene(std::string_view name) const;
    const std::string& activeSceneName() const { return engine().activeScene(); }

    // Services.
    ProgressStore& store() const;
    GameSettings& settings() const;
    int randomRange(int minInclusive, int maxExclusive) const { return engine().random().range(minInclusive, maxExclusive); }
    void log(std::string_view line) const { engine().log().line(line); }

    // User interface.
    std::string text(ObjectId o) const;
    void setText(ObjectId o, std::string text) const;
    float sliderValue(ObjectId o) const;
    void setSliderValue(ObjectId o, float value) const;

private:
    GameObject* object(ObjectId o, const char* what) const;
};

} // namespace sky
