#pragma once
#include <vector>

#include "scripts/screens/ButtonEntrance.h"

namespace sky {

// The paged level choice: a strip of twenty level buttons that slides a whole page at a time, lock marks
// on the levels not yet reached, each level's best stars, and the ways back to the menu and to the settings.
class LevelSelection : public ScriptOf<LevelSelection, ScreenScript> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId BackBtn;
    ObjectId SettingsBtn;
    ObjectId NxtBtn;
    ObjectId PrevBtn;
    std::vector<ObjectId> Locks; // entry k is the mark of level k + 2; level 1 has none
    std::vector<ObjectId> Faces; // entry k is level k + 2's caption and number, hidden while its mark shows
    // Optional: entry n - 1 is level n's row of best stars, holding the filled stars Earned1 to Earned3.
    std::vector<ObjectId> Stars;

    void start() override;
    void CheckLocks();
    void Next();
    void Prev();
    template <int N> void Level() { chooseLevel(N); }
    void Back();
    void Settings();

  private:
    void chooseLevel(int level);
    // Slides the strip one page on (+1) or back (-1) when it rests on a page.
    void slide(int pages);
};

} // namespace sky
