/*
 * Hands the registry the type description of each gameplay script, one add call per script class.
 * The descriptions come from the classes' own scriptTypeInfo functions, so field names, ops and
 * checks stay beside the code they describe, and this list only decides which classes are
 * included. It makes no script objects and keeps no state of its own.
 */
#include "scripts/gameplay/GameplayScripts.h"

#include "scripts/gameplay/BusButtons.h"
#include "scripts/gameplay/BusParkingCheck.h"
#include "scripts/gameplay/BusSounds.h"
#include "scripts/gameplay/CheckCollision.h"
#include "scripts/gameplay/CutsceneHud.h"
#include "scripts/gameplay/DriveCamera.h"
#include "scripts/gameplay/GoalArrow.h"
#include "scripts/gameplay/HelpControls.h"
#include "scripts/gameplay/LevelCurtain.h"
#include "scripts/gameplay/LevelManager.h"
#include "scripts/gameplay/LevelPar.h"
#include "scripts/gameplay/ParkBtnAction.h"
#include "scripts/gameplay/ParkCameraPlace.h"
#include "scripts/gameplay/ParkHint.h"
#include "scripts/gameplay/PassengerWalkers.h"
#include "scripts/gameplay/Speedometer.h"
#include "scripts/gameplay/StopMarkerColour.h"
#include "scripts/gameplay/Traffic.h"
#include "scripts/gameplay/WaitForBus.h"

namespace sky {

// A new script needs both its header above and a line here. The two lists don't match one to one:
// WalktoBus and CarDriving, for example, have no header of their own name.
void registerGameplayScripts(ScriptRegistry& registry) {
    registry.add(LevelManager::scriptTypeInfo());
    registry.add(CheckCollision::scriptTypeInfo());
    registry.add(BusSounds::scriptTypeInfo());
    registry.add(BusParkingCheck::scriptTypeInfo());
    registry.add(ParkBtnAction::scriptTypeInfo());
    registry.add(WalktoBus::scriptTypeInfo());
    registry.add(WalktoBus2::scriptTypeInfo());
    registry.add(WalktoFlight::scriptTypeInfo());
    registry.add(BoardAircraft::scriptTypeInfo());
    registry.add(CarDriving::scriptTypeInfo());
    registry.add(WheelRotation::scriptTypeInfo());
    registry.add(DriveCamera::scriptTypeInfo());
    registry.add(BusButtons::scriptTypeInfo());
    registry.add(Speedometer::scriptTypeInfo());
    registry.add(GoalArrow::scriptTypeInfo());
    registry.add(StopMarkerColour::scriptTypeInfo());
    registry.add(ParkHint::scriptTypeInfo());
    registry.add(LevelCurtain::scriptTypeInfo());
    registry.add(HelpControls::scriptTypeInfo());
    registry.add(WaitForBus::scriptTypeInfo());
    registry.add(CutsceneHud::scriptTypeInfo());
    registry.add(ParkCameraPlace::scriptTypeInfo());
    // LevelManager's Levels field names this type as one its groups carry, and LoadLevel copies
    // the par from it into the run.
    registry.add(LevelPar::scriptTypeInfo());
}

} // namespace sky
