/*
 * Asks the parking check on its own object at each update and repaints the marker meshes only when
 * the answer flips. A missing check is logged at start and then counts as not parked, so the
 * marker keeps its outside colour.
 */
#include "scripts/gameplay/StopMarkerColour.h"

#include "scripts/gameplay/BusParkingCheck.h"

namespace sky {

const ScriptType& StopMarkerColour::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<StopMarkerColour>("StopMarkerColour")
                                       .field("Marker", &StopMarkerColour::Marker)
                                       .field("Inside", &StopMarkerColour::Inside)
                                       .field("Outside", &StopMarkerColour::Outside)
                                       .build();
    return type;
}

void StopMarkerColour::start() {
    paint(false);
    if (!resolve(ScriptHandle<BusParkingCheck>{gameObject()}))
        log("error: StopMarkerColour on " + name(gameObject()) + " has no BusParkingCheck beside it");
}

void StopMarkerColour::update() {
    const BusParkingCheck* check = resolve(ScriptHandle<BusParkingCheck>{gameObject()});
    paint(check && check->busParked());
}

void StopMarkerColour::paint(bool inside) {
    // painted_ begins at -1, equal to neither 0 nor 1, so the paint(false) from start() still gets
    // through.
    if (painted_ == int(inside)) return;
    painted_ = int(inside);
    for (ObjectId part : Marker)
        if (isValid(part)) setMeshColour(part, inside ? Inside : Outside);
}

} // namespace sky
