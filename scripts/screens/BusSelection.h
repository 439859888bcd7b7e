#pragma once
#include "scripts/screens/ButtonEntrance.h"

namespace sky {

// The bus showroom: it opens on the stored bus, the camera steps along the row of buses, one viewpoint per
// bus, and each step stores the bus now in view under CurrentBus for the level to use. Play starts the chosen
// level, back returns to level selection.
class BusSelection : public ScriptOf<BusSelection, ScreenScript> {
  public:
    static const ScriptType& scriptTypeInfo();

    ObjectId MainCam;
    ObjectId BackBtn;
    ObjectId PlayBtn;
    // Viewpoint n frames bus n. The camera and the viewpoints share one parent, so the camera's local x
    // tells which bus it rests on.
    ObjectId Pos1;
    ObjectId Pos2;
    ObjectId Pos3;
    ObjectId Pos4;
    ObjectId Pos5;
    ObjectId Pos6;
    ObjectId PlayText;
    // Optional cards that name each bus and say how it drives: entry n - 1 shows while bus n is in view.
    std::vector<ObjectId> BusCards;

    void start() override;
    void NextBtn();
    void PrevBtn();
    void PlayBtnClick();
    void Back();

  private:
    ObjectId viewpoint(int bus) const;
    // The bus whose viewpoint the camera rests on, looking only among `first` to `last`; 0 while it
    // glides between two or stands anywhere else.
    int busInView(int first, int last) const;
    void stepTo(int bus);
    void showCard(int bus) const;
};

} // namespace sky
