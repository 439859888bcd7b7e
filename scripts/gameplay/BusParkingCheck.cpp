#include "scripts/gameplay/BusParkingCheck.h"

namespace sky {

const ScriptType& BusParkingCheck::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<BusParkingCheck>("BusParkingCheck")
                                       .field("ParkButton", &BusParkingCheck::ParkButton)
                                       .build();
    return type;
}

void BusParkingCheck::start() {
    if (!isValid(ParkButton)) {
        // Said once here: the trigger reports come every physics step.
        log("error: BusParkingCheck on " + name(gameObject()) + " has no ParkButton to show");
        return;
    }
    setActive(ParkButton, false);
}

void BusParkingCheck::onTriggerStay(ObjectId other) {
    if (tag(other) == "Player" && isValid(ParkButton)) setActive(ParkButton, true);
}

void BusParkingCheck::onTriggerExit(ObjectId other) {
    if (tag(other) != "Player") return;
    if (isValid(ParkButton)) setActive(ParkButton, false);
    log("Disable Park Button");
}

} // namespace sky
