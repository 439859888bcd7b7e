/*
 * Keeps the latest verdict on the player's bus from the trigger reports and shows the park button
 * by it. Each stay report stamps the time and judges the bus's box against this trigger's box;
 * busParked() answers from those two stored values without judging again. The outline is drawn
 * once, in start(), from the same collider box, so fitTo() has to resize the box before then.
 */
#include "scripts/gameplay/BusParkingCheck.h"

#include <cmath>

#include "scripts/gameplay/ParkHint.h"

namespace sky {

const ScriptType& BusParkingCheck::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<BusParkingCheck>("BusParkingCheck")
                                       .field("ParkButton", &BusParkingCheck::ParkButton)
                                       .field("JudgeBay", &BusParkingCheck::JudgeBay)
                                       .field("Hint", &BusParkingCheck::Hint)
                                       .field("Fill", &BusParkingCheck::Fill)
                                       .field("Sides", &BusParkingCheck::Sides)
                                       .field("Ends", &BusParkingCheck::Ends)
                                       .build();
    return type;
}

void BusParkingCheck::start() {
    Box box;
    if (JudgeBay && !colliderBox(gameObject(), box)) {
        log("error: BusParkingCheck on " + name(gameObject()) + " judges a bay but has no box collider");
        // From here the trigger acts as a plain one: onTriggerStay counts a player's bus inside as
        // Parked.
        JudgeBay = false;
    }
    if (JudgeBay) drawOutline();
    if (!isValid(ParkButton)) {
        // Said once here: the trigger reports come every physics step.
        log("error: BusParkingCheck on " + name(gameObject()) + " has no ParkButton to show");
        return;
    }
    setActive(ParkButton, false);
}

void BusParkingCheck::onTriggerStay(ObjectId other) {
    if (tag(other) != "Player") return;
    lastStay_ = time();
    fit_ = JudgeBay ? judge(other) : BayFit::Parked;
    if (isValid(ParkButton)) setActive(ParkButton, fit_ == BayFit::Parked);
    if (ParkHint* hint = isValid(Hint) ? resolve(ScriptHandle<ParkHint>{Hint}) : nullptr)
        hint->show(bayHint(fit_));
}

void BusParkingCheck::onTriggerExit(ObjectId other) {
    if (tag(other) != "Player") return;
    // Puts the last stay far outside kStayGrace, so busParked() turns false at once, whatever fit_
    // still holds.
    lastStay_ = -1e9;
    if (isValid(ParkButton)) setActive(ParkButton, false);
    log("Disable Park Button");
}

bool BusParkingCheck::busParked() const {
    // The age test also ends a stay that got no exit report: fit_ alone would remain Parked.
    return time() - lastStay_ <= kStayGrace && fit_ == BayFit::Parked;
}

void BusParkingCheck::fitTo(float busLength) {
    Box box;
    if (!colliderBox(gameObject(), box)) return; // start() says so
    // A 12 m bay and an 11 m bus give max(12, 12.6) = 12.6 m. The box's centre is kept, so the
    // length is added equally at both ends.
    box.size.z = bayLengthFor(box.size.z, busLength);
    setColliderBox(gameObject(), box);
}

// The outline's outer edges are the box's: a bus standing on a line is in, one over it is out.
void BusParkingCheck::drawOutline() const {
    Box box;
    colliderBox(gameObject(), box);
    float w = box.size.x, l = box.size.z, cx = box.center.x, cz = box.center.z;
    if (Sides.size() != 2 || Ends.size() != 2 || !isValid(Fill))
        return log("error: BusParkingCheck on " + name(gameObject()) +
                   " judges a bay but has no outline to draw (a Fill, two Sides, two Ends)");
    setMeshBox(Fill, Vec3(w, 0.03f, l), Vec3(cx, 0.06f, cz));
    for (int i = 0; i < 2; ++i) {
        float s = i ? 1.0f : -1.0f;
        // Moved in by half a line's width: with w = 4 the right line is centred 1.91 from cx, and
        // its outer edge falls at 2, the box's edge.
        setMeshBox(Sides[size_t(i)], Vec3(kLine, 0.05f, l), Vec3(cx + s * (w - kLine) / 2, 0.07f, cz));
        setMeshBox(Ends[size_t(i)], Vec3(w, 0.05f, kLine), Vec3(cx, 0.07f, cz + s * (l - kLine) / 2));
    }
}

BayFit BusParkingCheck::judge(ObjectId bus) const {
    Box bayBox, busBox;
    colliderBox(gameObject(), bayBox);
    if (!colliderBox(bus, busBox)) return BayFit::Outside; // a bus with no box never parks
    Quat bayTurn = rotation(gameObject()), busTurn = rotation(bus);
    // A collider's centre is an offset in its object's own axes, so it is turned before it is
    // added to the position.
    GroundBox bay{position(gameObject()) + bayTurn * bayBox.center, bayTurn,
                  Vec2(bayBox.size.x, bayBox.size.z) / 2.0f};
    GroundBox body{position(bus) + busTurn * busBox.center, busTurn,
                   Vec2(busBox.size.x, busBox.size.z) / 2.0f};
    Vec3 v = velocity(bus);
    // From m/s to km/h: 0.8 gives 2.88, slow enough to park, while 0.9 gives 3.24 and is Rolling.
    return judgeBay(bay, body, std::hypot(v.x, v.z) * 3.6f); // along the ground, as the speedometer
}

} // namespace sky
