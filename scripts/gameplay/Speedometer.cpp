/*
 * Writes the active bus's speed in whole km/h and an R while it reverses, setting each text only
 * when its value changes; without a bus the speed is 0.
 */
#include "scripts/gameplay/Speedometer.h"

#include <cmath>

#include "scripts/gameplay/BusMotion.h"
#include "scripts/gameplay/LevelInPlay.h"

namespace sky {

const ScriptType& Speedometer::scriptTypeInfo() {
    static const ScriptType type =
        ScriptTypeBuilder<Speedometer>("Speedometer").field("gear", &Speedometer::gear).build();
    return type;
}

void Speedometer::update() {
    ObjectId bus = LevelInPlay::of(slots()).activeBus(*this);
    int kmh = bus ? int(std::lround(std::abs(busmotion::forwardKmh(*this, bus)))) : 0;
    if (kmh != shown_) {
        shown_ = kmh;
        setText(gameObject(), std::to_string(kmh));
    }
    int reverse = bus && busmotion::reversing(*this, bus) ? 1 : 0;
    // Returning before shownReverse_ is updated keeps the change pending while gear is invalid.
    if (reverse == shownReverse_ || !isValid(gear)) return;
    shownReverse_ = reverse;
    setText(gear, reverse ? "R" : "");
}

} // namespace sky
