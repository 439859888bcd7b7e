#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The base of every front-end screen's script: what the screens share.
class ScreenScript : public Script {
  protected:
    // Every screen brings its buttons in alike: the button jumps at once to `value` on one axis (in its
    // parent's coordinates: -2000 on y for the menu-like screens, 2000 on x for the results), waits
    // `delay` seconds, then springs back over 0.7 s to where it stood. Nothing else is scheduled or kept.
    void buttonEntrance(ObjectId button, Axis axis, float value, double delay) const;
};

} // namespace sky
