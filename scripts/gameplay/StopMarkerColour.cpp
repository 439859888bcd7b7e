#include "scripts/gameplay/StopMarkerColour.h"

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
}

void StopMarkerColour::update() {
    paint(time() - lastStay_ <= kStayGrace);
}

void StopMarkerColour::onTriggerStay(ObjectId other) {
    if (tag(other) == "Player") lastStay_ = time();
}

void StopMarkerColour::onTriggerExit(ObjectId other) {
    if (tag(other) == "Player") lastStay_ = -1e9;
}

void StopMarkerColour::paint(bool inside) {
    if (painted_ == int(inside)) return;
    painted_ = int(inside);
    for (ObjectId part : Marker)
        if (isValid(part)) setMeshColour(part, inside ? Inside : Outside);
}

} // namespace sky
