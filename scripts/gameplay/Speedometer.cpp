#include "scripts/gameplay/Speedometer.h"

#include <cmath>

#include "scripts/gameplay/ActiveBus.h"

namespace sky {

const ScriptType& Speedometer::scriptTypeInfo() {
    static const ScriptType type =
        ScriptTypeBuilder<Speedometer>("Speedometer").field("Buses", &Speedometer::Buses).build();
    return type;
}

void Speedometer::update() {
    ObjectId bus = activeBus(*this, Buses);
    int kmh = bus ? int(std::lround(glm::length(velocity(bus)) * 3.6f)) : 0;
    if (kmh == shown_) return;
    shown_ = kmh;
    setText(gameObject(), std::to_string(kmh));
}

} // namespace sky
