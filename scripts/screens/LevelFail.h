#pragma once
#include "scripts/screens/ButtonEntrance.h"

namespace sky {

// The level fail screen: shows why the attempt ended and offers a retry and the way home.
class LevelFail : public ScriptOf<LevelFail, ScreenScript> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId Retrybtn;
    ObjectId Homebtn;
    ObjectId FailedReason; // the text that shows the stored reason
    ObjectId LevelText;    // optional caption that names the level

    void start() override;
    void Retry();
    void Home();
};

} // namespace sky
