/*
 * Forwards a HUD press to the ParkBtnAction on the bus now driving, looked up afresh at each
 * press, so no reference here can go stale when the bus changes.
 */
#include "scripts/gameplay/BusButtons.h"

#include "scripts/gameplay/LevelInPlay.h"
#include "scripts/gameplay/ParkBtnAction.h"

namespace sky {

const ScriptType& BusButtons::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<BusButtons>("BusButtons")
                                       .op("ParkBtn", &BusButtons::ParkBtn)
                                       .op("DropBtn", &BusButtons::DropBtn)
                                       .build();
    return type;
}

ParkBtnAction* BusButtons::action(const char* op) {
    ObjectId bus = LevelInPlay::of(slots()).activeBus(*this);
    // No active bus and a bus without a ParkBtnAction both give null, and the press then only
    // logs.
    ParkBtnAction* a = bus ? resolve(ScriptHandle<ParkBtnAction>{bus}) : nullptr;
    if (!a) log(std::string("BusButtons: ") + op + " pressed with no bus driving");
    return a;
}

void BusButtons::ParkBtn() {
    if (ParkBtnAction* a = action("ParkBtn")) a->ParkBtn();
}

void BusButtons::DropBtn() {
    if (ParkBtnAction* a = action("DropBtn")) a->DropBtn();
}

} // namespace sky
