#include "scripts/gameplay/CheckCollision.h"

#include "scripts/flow/Routes.h"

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
}

// Every crash that arrives before the fail screen loads still counts: the reason stored last is the one
// the fail screen shows.
void CheckCollision::onCollisionEnter(ObjectId other) {
    if (tag(other) != "aicar") return;
    sound().play(Sound::Crash);
    lifeVal -= kCrashCost;
    setSliderValue(lifeSlider, float(lifeVal));
    if (lifeVal <= 0) go(*this, routes::crashedOut());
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
