#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/GameSlots.h"
#include "engine/core/Math.h"
#include "engine/core/ScriptType.h"
#include "engine/core/TweenDesc.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/LaneGraph.h"
#include "scripts/platform/Services.h"

namespace sky {

class GameObject;

// A script's hold on another script, kept in a game slot (`Instance`) or a field: the object's handle,
// so it stops resolving when that object is destroyed instead of dangling.
template <class T> struct ScriptHandle { ObjectId object; };

// The base of every game script and the one door through which a script reaches the engine. A script
// reaches objects through ObjectId handles; a call on a handle that is no longer valid logs one line
// and does nothing; a service the platform lacks is one log line and a harmless stand-in.
class Script : public Behaviour {
  public:
    // Objects.
    ObjectId gameObject() const { return self(); }
    ObjectId find(std::string_view name) const;
    ObjectId child(ObjectId parent, std::string_view name) const; // active or not; none when missing
    bool isValid(ObjectId o) const;
    bool activeInHierarchy(ObjectId o) const;
    bool activeSelf(ObjectId o) const;
    void setActive(ObjectId o, bool active) const;
    void destroy(ObjectId o) const;
    void dontDestroyOnLoad(ObjectId o) const;
    std::string name(ObjectId o) const;
    std::string tag(ObjectId o) const;
    void setTag(ObjectId o, std::string tag) const;
    void setParent(ObjectId child, ObjectId parent) const; // keeps the world placement

    // Placement. Setting a position or rotation puts the object there at once (a jump); translate,
    // rotate and lookAt move it along.
    Vec3 position(ObjectId o) const;
    void setPosition(ObjectId o, Vec3 world) const;
    Vec3 localPosition(ObjectId o) const;
    void setLocalPosition(ObjectId o, Vec3 local) const;
    Quat rotation(ObjectId o) const;
    void setRotation(ObjectId o, Quat world) const;
    // Turns the object's forward (-Z) toward a world point, keeping the world's up.
    void lookAt(ObjectId o, Vec3 worldPoint) const;
    void translate(ObjectId o, Vec3 alongOwnAxes) const;
    // Moves it along to a world place and turn (motion, where setPosition and setRotation jump) in one
    // write: a thing that turns and moves every frame (a traffic car) is moved once, one that stays put
    // not at all.
    void setPlacement(ObjectId o, Vec3 world, Quat worldRotation) const;
    void rotate(ObjectId o, Vec3 yawPitchRollDegrees) const; // about its own axes
    void rotate(ObjectId o, Quat turn) const;                // the same, by a turn made once
    // The lanes of the road pieces active now. Walks the whole world: once per scene, not per frame.
    LaneGraph laneGraph() const;

    // Physics: freezing a bus is switching its body to kinematic (Shared types).
    bool isKinematic(ObjectId o) const;
    void setKinematic(ObjectId o, bool kinematic) const;
    Vec3 velocity(ObjectId o) const; // metres per second; zero without a body
    // The object's own box collider in its own space (centre and full size, metres), for scripts that
    // judge a footprint; false when the object has no collider or another shape.
    struct Box {
        Vec3 center{0.0f};
        Vec3 size{0.0f};
    };
    bool colliderBox(ObjectId o, Box& out) const;
    // Resizes it. A body is made from its collider when the object is switched on, so this is for an
    // object still off (a level being set up); on one already on it says so and changes nothing.
    void setColliderBox(ObjectId o, const Box& box) const;
    // The first solid collider (triggers are looked through) on the segment from `from` to `to`,
    // looking through the body of `skip`; hit false when nothing is in the way.
    struct RaycastHit {
        bool hit = false;
        float distance = 0; // metres from `from`
        Vec3 point{0.0f};
        ObjectId object; // the object whose collider was hit
        ObjectId body;   // the object that carries its body (a car's tag sits there)
    };
    RaycastHit raycast(Vec3 from, Vec3 to, ObjectId skip = {}) const;
    // A box (half sizes `halfExtents`, turned `rotation`) swept from `from` to `to`: the first collider
    // it meets among the bodies whose object carries one of `tags`, triggers included, looking through
    // the body of `skip`. One broadphase sweep: a look ahead, not a thing to do for every object.
    RaycastHit boxCast(Vec3 from, Vec3 to, Vec3 halfExtents, Quat rotation,
                       std::span<const std::string_view> tags, ObjectId skip = {}) const;
    // Where the object is drawn this frame: bodies stand between their last two physics steps. A
    // camera that follows a bus follows this, or it judders against the bus on screen.
    Vec3 drawnPosition(ObjectId o) const;
    Quat drawnRotation(ObjectId o) const;

    // Animation clips, played by name on the object that carries the player.
    void playAnimation(ObjectId o, std::string_view clip) const;
    void stopAnimation(ObjectId o) const;

    // Time.
    double deltaTime() const;
    double time() const;
    double timeScale() const;
    void setTimeScale(double scale) const; // below 0 counts as 0

    // Scheduled steps of this script's own operations.
    bool invoke(std::string_view op, double delay);
    void cancelInvoke();
    void cancelInvoke(std::string_view op);

    // Tweens.
    uint32_t moveTween(const MoveTweenDesc& desc) const;

    // Scenes: the load takes effect after the current operation, at the start of the next frame.
    bool sceneExists(std::string_view name) const;
    void loadScene(std::string_view name) const;
    const std::string& activeSceneName() const;

    // Services.
    ProgressStore& store() const;
    GameSettings& settings() const;
    AdsGateway& ads() const;
    AddressOpener& addressOpener() const;
    SoundPlayer& sound() const;
    const DriveInput& driveInput() const;
    // The values of this game that outlive scene loads (what the game's design calls static), one set
    // per running game.
    GameSlots& slots() const;
    int randomRange(int minInclusive, int maxExclusive) const;
    void log(std::string_view line) const;

    // Other scripts, through handles that go invalid with their objects.
    template <class T> ScriptHandle<T> handleOf(const T& script) const { return {script.self()}; }
    template <class T> T* resolve(const ScriptHandle<T>& h) const {
        return static_cast<T*>(scriptOn(h.object, T::staticType()));
    }

    // User interface.
    std::string text(ObjectId o) const;
    void setText(ObjectId o, std::string text) const;
    float sliderValue(ObjectId o) const;
    void setSliderValue(ObjectId o, float value) const;
    // An image's colour (0 to 1 each, alpha last, as the scene data's "color").
    Vec4 imageColour(ObjectId o) const;
    void setImageColour(ObjectId o, Vec4 rgba) const;

    // Meshes: the colour of the object's own mesh (0 to 1 each, as the scene data's "color").
    void setMeshColour(ObjectId o, Vec3 rgb) const;
    // Its size and its centre's offset from the object (metres, as the scene data's "size" and "offset").
    void setMeshBox(ObjectId o, Vec3 size, Vec3 offset) const;

  private:
    GameObject* object(ObjectId o, const char* what) const;
    Behaviour* scriptOn(ObjectId o, ComponentType type) const;
    template <class T> T* service(const char* what) const;
};

} // namespace sky
