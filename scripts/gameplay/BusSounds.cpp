/*
 * Polls the driven bus's speed every frame and plays a sound on a change of state or when a beep
 * is due.
 */
#include "scripts/gameplay/BusSounds.h"

#include <cmath>

#include "scripts/gameplay/BusMotion.h"
#include "scripts/gameplay/LevelInPlay.h"

namespace sky {

const ScriptType& BusSounds::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<BusSounds>("BusSounds").build();
    return type;
}

void BusSounds::update() {
    ObjectId bus = LevelInPlay::of(slots()).activeBus(*this);
    if (bus != bus_) { // another attempt or another bus: it starts standing, and silent
        bus_ = bus;
        moved_ = false;
        nextBeep_ = -1;
    }
    if (!bus) return;
    float kmh = std::abs(busmotion::forwardKmh(*this, bus));
    if (kmh >= kMovedKmh) {
        // Between the two thresholds moved_ keeps its value: 0 to 4 and back to 0 km/h is silent,
        // 0 to 6 to 0.5 hisses once.
        moved_ = true;
    } else if (moved_ && kmh <= busmotion::kStandstillKmh) {
        moved_ = false;
        sound().play(Sound::AirBrake);
    }
    if (!busmotion::reversing(*this, bus)) {
        // Being below any game time, -1 lets the next reversing start with a beep at once.
        nextBeep_ = -1;
    } else if (time() >= nextBeep_) {
        sound().play(Sound::ReverseBeep);
        nextBeep_ = time() + kBeepEvery;
    }
}

} // namespace sky
