/*
 * Brings a screen's button in with a single delayed spring tween.
 */
#include "scripts/screens/ButtonEntrance.h"

namespace sky {

void ScreenScript::buttonEntrance(ObjectId button, Axis axis, float value, double delay) const {
    MoveTweenDesc fly;
    fly.target = button;
    fly.axes = axis;
    fly.values = Vec3(value);
    fly.local = true;
    fly.duration = 0.7;
    fly.delay = delay;
    fly.ease = Ease::Spring;
    // With From, `values` is where the motion begins and the button's own position where it ends.
    fly.direction = TweenDirection::From;
    moveTween(fly);
}

} // namespace sky
