#include "scripts/gameplay/Speedometer.h"

#include <cmath>

#include "scripts/gameplay/LevelInPlay.h"

namespace sky {

const ScriptType& Speedometer::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<Speedometer>("Speedometer").build();
    return type;
}

void Speedometer::update() {
    ObjectId bus = LevelInPlay::of(slots()).activeBus(*this);
    Vec3 v = bus ? velocity(bus) : Vec3(0);
    int kmh = int(std::lround(std::hypot(v.x, v.z) * 3.6f)); // along the road: a bump is no speed
    if (kmh == shown_) return;
    shown_ = kmh;
    setText(gameObject(), std::to_string(kmh));
}

} // namespace sky
