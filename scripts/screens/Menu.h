#pragma once
#include "scripts/screens/ButtonEntrance.h"

namespace sky {

// The main menu's buttons: play leads to level selection, settings to the settings screen. Both fly in
// when the menu opens and work from its first frame on.
class Menu : public ScriptOf<Menu, ScreenScript> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId SettingsBtn;
    ObjectId PlayBtn;

    void start() override;
    void Play();
    void Settings();
};

} // namespace sky
