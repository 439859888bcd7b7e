#pragma once
#include <string>

#include "scripts/platform/Script.h"

namespace sky {

// The startup object: reachable from every scene through Instance, survives every scene load, fronts
// the advertising gateway and the publisher's page, and moves the game on to the main menu.
class GameConfigs : public ScriptOf<GameConfigs, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    // The one startup object of the game, set when it is created; resolve it with Script::resolve.
    static ScriptHandle<GameConfigs>& Instance(GameSlots& game);

    void awake() override;
    void start() override;
    void onDestroy() override;

    void LoadMenu();
    void RequestAd();
    // Asks the gateway for an advertisement; returns at once and never fails into the caller.
    void ShowAd(const std::string& placement) noexcept;
    // Opens the publisher's page; a failure is one log line.
    void MoreGames();
};

} // namespace sky
