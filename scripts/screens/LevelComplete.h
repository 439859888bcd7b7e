#pragma once
#include "scripts/screens/ButtonEntrance.h"

namespace sky {

// The level complete screen: records the progress (completing the highest unlocked level opens the next
// one) and offers the next level, a retry and the way home.
class LevelComplete : public ScriptOf<LevelComplete, ScreenScript> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId Nextbtn;
    ObjectId Retrybtn;
    ObjectId Homebtn;
    int CurrentLevel = 0; // the level just completed, read on the first frame
    ObjectId LevelText;   // optional caption that names the level

    void start() override;
    void Next();
    void Retry();
    void Home();
};

} // namespace sky
