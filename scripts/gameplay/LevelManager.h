#pragma once
#include <vector>

#include "scripts/platform/Script.h"

namespace sky {

// Sets up one attempt at a level in the gameplay scene: the chosen level's object group, the chosen bus
// at that level's start point, the countdown, pause and help.
class LevelManager : public ScriptOf<LevelManager, Script> {
  public:
    static const ScriptType& scriptTypeInfo();

    std::vector<ObjectId> Levels;      // entry n - 1 is level n's object group
    std::vector<ObjectId> Buses;       // entry n - 1 is bus n
    std::vector<ObjectId> StartPoints; // entry n - 1 is where the bus starts level n
    ObjectId PausePage;
    ObjectId HelpPage;
    ObjectId TimeText;
    int timer = 0; // seconds left on the countdown

    void awake() override;

    void LoadLevel();
    void StartTimer();
    void Pause();
    void Resume();
    void Retry();
    void Home();
    void StartHelp();
    void HelpOK();
    void PauseHelp(); // the help page opened from the pause page

  private:
    void fitPickUpBay(ObjectId group, ObjectId bus);
    bool helpFromPause_ = false;
};

} // namespace sky
