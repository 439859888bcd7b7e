/*
 * Describes the menu script to the engine, starts the entrances of its two buttons and leads each
 * press to its screen. Play and Settings hold no destination themselves: both hand a route from
 * Routes.h to go, so a change of target belongs there.
 */
#include "scripts/screens/Menu.h"

#include "scripts/flow/Routes.h"

namespace sky {

const ScriptType& Menu::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<Menu>("Menu")
                                       .field("SettingsBtn", &Menu::SettingsBtn)
                                       .required()
                                       .field("PlayBtn", &Menu::PlayBtn)
                                       .required()
                                       .op("Play", &Menu::Play)
                                       .op("Settings", &Menu::Settings)
                                       .build();
    return type;
}

void Menu::start() {
    buttonEntrance(SettingsBtn, AxisY, -2000, 0.6);
    buttonEntrance(PlayBtn, AxisY, -2000, 1.1);
}

void Menu::Play() {
    go(*this, routes::menuPlay());
}

void Menu::Settings() {
    go(*this, routes::menuSettings());
}

} // namespace sky
