/*
 * Shows and changes two global settings, the audio volume and the control mode, and leads on to
 * the menu or the more-games page. On opening, start copies both settings to the screen; after
 * that each op writes the setting and updates the display together. The music toggle keeps no
 * flag: Sound reads its state back from the caption, so start must have set that caption before
 * the first press.
 */
#include "scripts/screens/Settings.h"

#include "scripts/flow/GameConfigs.h"
#include "scripts/flow/Routes.h"

namespace sky {

namespace {
// Sound compares the caption with this same constant that showMusic writes, so a caption changed
// anywhere else would break the toggle.
constexpr const char* kMusicOn = "MUSIC ON";
constexpr const char* kMusicOff = "MUSIC OFF";
// Positions in the tick's parent's frame; the two differ only in x, so the tick moves sideways
// between the choices.
const Vec3 kTickAtWheel{235, -150, 0};
const Vec3 kTickAtArrows{610, -150, 0};
} // namespace

const ScriptType& Settings::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<Settings>("Settings")
                                       .field("SoundText", &Settings::SoundText)
                                       .required()
                                       .field("HomeBtn", &Settings::HomeBtn)
                                       .required()
                                       .field("MoreBtn", &Settings::MoreBtn)
                                       .required()
                                       .field("onicon", &Settings::onicon)
                                       .required()
                                       .field("officon", &Settings::officon)
                                       .required()
                                       .op("Sound", &Settings::Sound)
                                       .op("ControlsSteer", &Settings::ControlsSteer)
                                       .op("ControlsArrow", &Settings::ControlsArrow)
                                       .op("Home", &Settings::Home)
                                       .op("More", &Settings::More)
                                       .build();
    return type;
}

void Settings::start() {
    placeTick(settings().controlMode);
    // The toggle opens on the music as it really is: a player who switched it off finds it off.
    showMusic(settings().audioVolume > 0);
    buttonEntrance(HomeBtn, AxisY, -2000, 0.1);
    buttonEntrance(MoreBtn, AxisY, -2000, 1.1);
}

void Settings::Sound() {
    // The caption decides, not the volume. Opened at volume 0.4 the screen shows "MUSIC ON"; one
    // press writes 0, the next writes 1, so the 0.4 does not come back.
    bool turnOff = text(SoundText) == kMusicOn;
    settings().audioVolume = turnOff ? 0.0f : 1.0f;
    showMusic(!turnOff);
}

void Settings::ControlsSteer() {
    placeTick(ControlMode::SteeringWheel);
    settings().controlMode = ControlMode::SteeringWheel;
}

void Settings::ControlsArrow() {
    placeTick(ControlMode::Arrows);
    settings().controlMode = ControlMode::Arrows;
}

void Settings::Home() {
    go(*this, routes::settingsHome());
}

void Settings::More() {
    // The startup object is looked up at each press, and its absence costs only a log line.
    GameConfigs* configs = resolve(GameConfigs::Instance(slots()));
    if (!configs) {
        log("the publisher's page cannot open: there is no startup object");
        return;
    }
    configs->MoreGames();
}

void Settings::showMusic(bool on) const {
    setText(SoundText, on ? kMusicOn : kMusicOff);
    setActive(onicon, on);
    setActive(officon, !on);
}

// Any mode but the steering wheel marks the arrow buttons.
void Settings::placeTick(ControlMode mode) const {
    // The tick is found by name on each call, so the scene object must keep the name "tick".
    setLocalPosition(find("tick"), mode == ControlMode::SteeringWheel ? kTickAtWheel : kTickAtArrows);
}

} // namespace sky
