#include "scripts/gameplay/GoalArrow.h"

#include <algorithm>
#include <cmath>

#include "scripts/gameplay/LevelInPlay.h"

namespace sky {

float bearingDegrees(Vec3 from, Quat heading, Vec3 to) {
    Vec3 d = to - from, forward = heading * Vec3(0, 0, -1), right = heading * Vec3(1, 0, 0);
    float ahead = d.x * forward.x + d.z * forward.z, side = d.x * right.x + d.z * right.z;
    if (ahead == 0 && side == 0) return 0;
    return glm::degrees(std::atan2(side, ahead));
}

const ScriptType& GoalArrow::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<GoalArrow>("GoalArrow")
                                       .field("Arrow", &GoalArrow::Arrow)
                                       .field("DistanceText", &GoalArrow::DistanceText)
                                       .field("View", &GoalArrow::View)
                                       .field("HalfWidth", &GoalArrow::HalfWidth)
                                       .field("AheadDegrees", &GoalArrow::AheadDegrees)
                                       .field("IconRoll", &GoalArrow::IconRoll)
                                       .build();
    return type;
}

void GoalArrow::show(bool on) {
    if (shown_ == int(on)) return;
    shown_ = int(on);
    if (isValid(Arrow)) setActive(Arrow, on);
    if (isValid(DistanceText)) setActive(DistanceText, on);
}

void GoalArrow::update() {
    const LevelInPlay& level = LevelInPlay::of(slots());
    ObjectId bus = level.activeBus(*this), goal = level.goal(*this);
    // A frozen bus is boarding or departing: there is nowhere to drive to.
    bool shown = bus && goal && isValid(Arrow) && !isKinematic(bus);
    show(shown);
    if (!shown) return;

    Vec3 from = position(bus), to = position(goal);
    // From where the camera looks, so that an arrow pointing up means straight ahead on the screen.
    bool seen = isValid(View) && activeInHierarchy(View);
    float bearing = bearingDegrees(seen ? position(View) : from, rotation(seen ? View : bus), to);
    float along = std::clamp(bearing / std::max(AheadDegrees, 1.0f), -1.0f, 1.0f);
    Vec3 at = localPosition(Arrow);
    setLocalPosition(Arrow, Vec3(along * HalfWidth, at.y, at.z));
    // Roll turns the image counter-clockwise; at IconRoll it points up the screen.
    setRotation(Arrow, quatFromYawPitchRoll(Vec3(0, 0, IconRoll - bearing)));

    if (!isValid(DistanceText)) return;
    Vec3 label = localPosition(DistanceText);
    setLocalPosition(DistanceText, Vec3(along * HalfWidth, label.y, label.z));
    int metres = int(std::lround(glm::distance(Vec3(from.x, 0, from.z), Vec3(to.x, 0, to.z))));
    if (metres == shownMetres_) return;
    shownMetres_ = metres;
    setText(DistanceText, std::to_string(metres) + " m");
}

} // namespace sky
