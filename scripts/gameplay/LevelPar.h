#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// Sits on a level's group and carries what the level is rated on: its par, the seconds a run may take
// (from the countdown's start to the drop press) and still earn the time star. The level controller reads
// it when it brings the level on; every level group must carry one (a load error otherwise).
class LevelPar : public ScriptOf<LevelPar, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr int kShortest = 10;  // seconds
    static constexpr int kLongest = 1200; // seconds, longer than any countdown can run

    int par = 0; // seconds
};

} // namespace sky
