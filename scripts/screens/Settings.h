#pragma once
#include "scripts/screens/ButtonEntrance.h"

namespace sky {

// The settings screen: music on or off (the global audio volume) and steering-wheel or arrow-button
// driving (the global control mode), a home button to the menu and a more-games button. Nothing here
// is saved: both settings live with the platform for as long as the game runs.
class Settings : public ScriptOf<Settings, ScreenScript> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId SoundText; // the music toggle's caption, "MUSIC ON" or "MUSIC OFF": the toggle's state
    ObjectId HomeBtn;
    ObjectId MoreBtn;
    ObjectId onicon;
    ObjectId officon;

    void start() override;

    void Sound();
    void ControlsSteer();
    void ControlsArrow();
    void Home();
    void More();

  private:
    void showMusic(bool on) const;
    void placeTick(ControlMode mode) const;
};

} // namespace sky
