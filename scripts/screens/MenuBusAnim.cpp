/*
 * Runs the scene as a timed chain: steps start tweens and book later steps by op name, so a name
 * given to invoke must match one registered in scriptTypeInfo. Counted from start, the bus sets
 * off at 0 s, the camera moves at 6, the aircraft rolls at 8 and climbs at 13, and camera and bus
 * jump at 16. The delays alone keep this order; no step checks that an earlier one has finished.
 */
#include "scripts/screens/MenuBusAnim.h"

#include "scripts/gameplay/Traffic.h"

namespace sky {

namespace {
// The axes mask picks which components of values count, so a caller can pass a whole position and
// still leave a coordinate alone.
MoveTweenDesc linearMove(ObjectId target, uint8_t axes, Vec3 values, bool local, double duration) {
    MoveTweenDesc d;
    d.target = target;
    d.axes = axes;
    d.values = values;
    d.local = local;
    d.duration = duration;
    return d;
}
} // namespace

const ScriptType& MenuBusAnim::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<MenuBusAnim>("MenuBusAnim")
                                       .field("Point2", &MenuBusAnim::Point2)
                                       .required()
                                       .field("Flight", &MenuBusAnim::Flight)
                                       .required()
                                       .field("FlightPoint2", &MenuBusAnim::FlightPoint2)
                                       .required()
                                       .field("lookpoint2", &MenuBusAnim::lookpoint2)
                                       .required()
                                       .field("Cam", &MenuBusAnim::Cam)
                                       .required()
                                       .field("CamFinalPos", &MenuBusAnim::CamFinalPos)
                                       .required()
                                       .field("BusStPoint", &MenuBusAnim::BusStPoint)
                                       .required()
                                       .field("CamPos", &MenuBusAnim::CamPos)
                                       .required()
                                       .op("MovetoPoint1", &MenuBusAnim::MovetoPoint1)
                                       .op("ChangeCam", &MenuBusAnim::ChangeCam)
                                       .op("MovetoFlightPoint1", &MenuBusAnim::MovetoFlightPoint1)
                                       .op("MovetoFlightPoint2", &MenuBusAnim::MovetoFlightPoint2)
                                       .op("ChangeBusPosition", &MenuBusAnim::ChangeBusPosition)
                                       .build();
    return type;
}

void MenuBusAnim::start() {
    MovetoPoint1();
}

void MenuBusAnim::MovetoPoint1() {
    Vec3 to = position(Point2);
    // The tween changes position only, so the heading is set beforehand, from where the bus
    // stands.
    lookAt(gameObject(), to);
    // On the level: the bus keeps its height.
    moveTween(linearMove(gameObject(), AxisX | AxisZ, to, false, kBusDrive));
    // Both delays run from this same moment, so ChangeCam, booked second, still comes first: 6 s
    // against 8 s.
    invoke("MovetoFlightPoint1", kToFlightLeg1);
    invoke("ChangeCam", kToChangeCam);
}

// The camera's second view is read in world terms but applied in its parent's: with no parent, as in
// the menu, they are the same.
void MenuBusAnim::ChangeCam() {
    // The view turns at once and only the position glides, ending at 6 + 2.5 = 8.5 s, half a
    // second after the bus arrives.
    setRotation(Cam, rotation(CamFinalPos));
    moveTween(linearMove(Cam, AxisXYZ, position(CamFinalPos), true, kCamGlide));
}

void MenuBusAnim::MovetoFlightPoint1() {
    moveTween(linearMove(Flight, AxisXYZ, kFlightLeg1Target, true, kFlightLeg));
    // Waiting exactly one leg keeps the two tweens on the aircraft from overlapping; a longer
    // kFlightLeg also delays everything after it.
    invoke("MovetoFlightPoint2", kFlightLeg);
}

// The climb keeps the aircraft's x; FlightPoint2's world y and z are taken as its parent's coordinates.
void MenuBusAnim::MovetoFlightPoint2() {
    setRotation(Flight, rotation(lookpoint2));
    moveTween(linearMove(Flight, AxisY | AxisZ, position(FlightPoint2), true, kFlightLeg));
    // The jump comes 3 s into a 5 s climb, so the aircraft still has 2 s to fly when the camera
    // leaves it.
    invoke("ChangeBusPosition", kToShuttle);
}

void MenuBusAnim::ChangeBusPosition() {
    ObjectId bus = gameObject();
    setPosition(Cam, position(CamPos));
    setRotation(Cam, rotation(CamPos));
    setPosition(bus, position(BusStPoint));
    setRotation(bus, rotation(BusStPoint));
    // Attached only after both have been placed: a camera already parented to the bus would be
    // carried along by the bus's own jump.
    setParent(Cam, bus);
    CarDriving* driving = resolve(ScriptHandle<CarDriving>{bus});
    // By now the jump is done, so without a CarDriving the bus just stands at BusStPoint with the
    // camera attached.
    if (!driving) {
        log("MenuBusAnim: the bus " + name(bus) + " has no CarDriving to start shuttling");
        return;
    }
    driving->setEnabled(true);
}

} // namespace sky
