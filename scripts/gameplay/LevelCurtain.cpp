/*
 * Switches a cover on at the start, holds it until the level has an active bus, then fades it out
 * by game time and switches it off for good.
 */
#include "scripts/gameplay/LevelCurtain.h"

#include "scripts/gameplay/LevelInPlay.h"

namespace sky {

const ScriptType& LevelCurtain::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<LevelCurtain>("LevelCurtain")
                                       .field("Cover", &LevelCurtain::Cover)
                                       .required()
                                       .build();
    return type;
}

void LevelCurtain::start() {
    setActive(Cover, true);
    update();
}

void LevelCurtain::update() {
    if (done_) return;
    if (fadeFrom_ < 0) {
        if (!LevelInPlay::of(slots()).activeBus(*this)) return;
        fadeFrom_ = time();
        alpha_ = imageColour(Cover).a;
    }
    float left = float(1.0 - (time() - fadeFrom_) / kFadeFor);
    if (left <= 0) {
        setActive(Cover, false);
        done_ = true;
        return;
    }
    Vec4 colour = imageColour(Cover);
    // Scaled from the opacity saved when the fade began, since scaling the current one would
    // compound each frame. At 0.07 s of 0.35, left is 0.8.
    colour.a = alpha_ * left;
    setImageColour(Cover, colour);
}

} // namespace sky
