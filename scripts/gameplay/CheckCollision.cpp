#include "scripts/gameplay/CheckCollision.h"

#include <algorithm>
#include <string>

#include "scripts/flow/Routes.h"
#include "scripts/gameplay/DriveCamera.h"

namespace sky {

const ScriptType& CheckCollision::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<CheckCollision>("CheckCollision")
                                       .field("lifeSlider", &CheckCollision::lifeSlider)
                                       .required()
                                       .field("lifeVal", &CheckCollision::lifeVal)
                                       .build();
    return type;
}

void CheckCollision::start() {
    setSliderValue(lifeSlider, float(kFullLife));
    lifeVal = kFullLife;
    meetings_.clear();
    lastSpeed_ = 0;
}

// A meeting lasts while the car stays where it touched; it ends kParted seconds after they part.
void CheckCollision::update() {
    lastSpeed_ = glm::length(velocity(gameObject()));
    if (meetings_.empty()) return;
    double now = time();
    std::erase_if(meetings_, [&](Meeting& m) {
        if (!isValid(m.car)) return true;
        if (glm::distance(offsetTo(m.car), m.offset) <= kPressed) m.lastTouch = now;
        return now - m.lastTouch >= kParted;
    });
}

// Every crash that arrives before the fail screen loads still counts: the reason stored last is the one
// the fail screen shows.
void CheckCollision::onCollisionEnter(ObjectId other) {
    std::string what = tag(other);
    if (what == "human") return; // judged as they overlap (judgePedestrian)
    if (what != "aicar") {
        hitScenery();
        return;
    }
    auto same =
        std::find_if(meetings_.begin(), meetings_.end(), [&](const Meeting& m) { return m.car == other; });
    if (same != meetings_.end() && time() - same->lastTouch < kParted) {
        *same = {other, offsetTo(other), time()}; // touching again: the same crash
        return;
    }
    if (same != meetings_.end()) meetings_.erase(same);
    meetings_.push_back({other, offsetTo(other), time()});
    sound().play(Sound::Crash);
    lifeVal -= kCrashCost;
    setSliderValue(lifeSlider, float(lifeVal));
    if (lifeVal <= 0) go(*this, routes::crashedOut());
}

// Contacts are heard of when they begin, after the step that stopped the bus, so the hit is measured by
// the speed it had the frame before.
void CheckCollision::hitScenery() {
    float speed = std::max(lastSpeed_, glm::length(velocity(gameObject())));
    if (speed < kFeltHit) return;
    float strength = std::min(1.0f, speed / kHardHit);
    sound().play(Sound::Scrape, 0.2f + 0.8f * strength);
    if (DriveCamera* camera = resolve(DriveCamera::Instance(slots()))) camera->punch(strength);
}

void CheckCollision::onTriggerEnter(ObjectId other) {
    judgePedestrian(other);
}

// Also while they overlap: a bus that stood against a pedestrian and then drives on runs them over.
void CheckCollision::onTriggerStay(ObjectId other) {
    judgePedestrian(other);
}

void CheckCollision::judgePedestrian(ObjectId other) {
    if (tag(other) != "human") return;
    Vec3 toThem = position(other) - position(gameObject()), v = velocity(gameObject());
    Vec2 way(toThem.x, toThem.z);
    float into =
        glm::length(way) > 0 ? glm::dot(Vec2(v.x, v.z), glm::normalize(way)) : glm::length(Vec2(v.x, v.z));
    if (into >= kRunOverSpeed) go(*this, routes::killedHuman());
}

} // namespace sky
