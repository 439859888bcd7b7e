#include "scripts/gameplay/WaitForBus.h"

#include <cmath>

#include "scripts/gameplay/LevelInPlay.h"
#include "scripts/gameplay/Traffic.h"

namespace sky {

const ScriptType& WaitForBus::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<WaitForBus>("WaitForBus").build();
    return type;
}

void WaitForBus::start() {
    if (!resolve(ScriptHandle<CarDriving>{gameObject()}))
        log("error: WaitForBus on " + name(gameObject()) + " has no CarDriving beside it to hold");
}

void WaitForBus::update() {
    CarDriving* walk = resolve(ScriptHandle<CarDriving>{gameObject()});
    if (!walk) return;
    ObjectId bus = busInTheWay();
    bool wait = false;
    if (bus) {
        Vec3 v = velocity(bus);
        // Once waiting, any bus still in the way keeps it waiting: it walks on when the bus has gone.
        wait = waiting_ || std::hypot(v.x, v.z) * 3.6f < kStandingKmh;
    }
    if (wait == waiting_) return;
    waiting_ = wait;
    walk->setEnabled(!wait);
}

// Three rays along its way, at its centre and at either shoulder, so a bus's corner is seen too.
ObjectId WaitForBus::busInTheWay() const {
    ObjectId self = gameObject();
    // No ray while the bus in play is too far off for any of it to be within reach: half the longest
    // bus, the look ahead and a margin.
    constexpr float kNearEnough = 7.0f + kLookAhead + 3.0f;
    ObjectId bus = LevelInPlay::of(slots()).activeBus(*this);
    if (!bus) return {};
    Vec3 d = position(bus) - position(self);
    if (d.x * d.x + d.z * d.z > kNearEnough * kNearEnough) return {};
    Quat turn = rotation(self);
    Vec3 from = position(self) + Vec3(0, kEyeHeight, 0);
    Vec3 ahead = turn * Vec3(0, 0, -kLookAhead), side = turn * Vec3(kHalfWidth, 0, 0);
    for (float s : {0.0f, -1.0f, 1.0f}) {
        Vec3 start = from + side * s;
        RaycastHit hit = raycast(start, start + ahead);
        if (hit.hit && tag(hit.object) == "Player") return hit.object;
    }
    return {};
}

} // namespace sky
