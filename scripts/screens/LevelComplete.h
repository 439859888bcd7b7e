#pragma once
#include <vector>

#include "scripts/screens/ButtonEntrance.h"

namespace sky {

// The level complete screen: records the progress (completing the highest unlocked level opens the next
// one, and the run's stars and time become the level's best where they beat it), shows the run's rating,
// its time and life left and the best so far, and offers the next level, a retry and the way home.
class LevelComplete : public ScriptOf<LevelComplete, ScreenScript> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr double kFirstStar = 0.5; // seconds after the screen starts
    static constexpr double kStarGap = 0.4;   // seconds between two stars

    ObjectId Nextbtn;
    ObjectId Retrybtn;
    ObjectId Homebtn;
    int CurrentLevel = 0;        // the level just completed, read on the first frame
    ObjectId LevelText;          // optional caption that names the level
    std::vector<ObjectId> Stars; // optional: the stars in the order they appear, hidden until earned
    ObjectId RunText;            // optional: the run's time and life left
    ObjectId BestText;           // optional: the level's best stars and time

    void start() override;
    void ShowStar();
    void Next();
    void Retry();
    void Home();

  private:
    void showRun();
    int earned_ = 0; // stars this run earned, 0 with no finished run
    int shown_ = 0;  // stars shown so far
};

} // namespace sky
