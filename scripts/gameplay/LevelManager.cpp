#include "scripts/gameplay/LevelManager.h"

#include <cstdio>

#include "scripts/flow/Routes.h"
#include "scripts/gameplay/BusParkingCheck.h"
#include "scripts/gameplay/LevelInPlay.h"
#include "scripts/gameplay/LevelPar.h"
#include "scripts/gameplay/LevelRun.h"

namespace sky {

namespace {

// What each level group must hold: the objects the stop, the drop-off, the passenger who gets off and
// the autopilot look up by name while the level plays.
std::vector<std::string> levelParts() {
    return {"ParkCollider",
            "Complete-Parking_pickup",
            "Complete-Parking_drop",
            "DropCollider",
            "Climbingdownpointlook4",
            "Climbingdownpoint4",
            "Climbingdownpoint5",
            "Climbingdownpointlook6",
            "Climbingdownpoint6",
            "Climbingdownpointlook7",
            "Climbingdownpoint7",
            "RouteToStop",
            "RouteToDrop"};
}

} // namespace

const ScriptType& LevelManager::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<LevelManager>("LevelManager")
                                       .field("Levels", &LevelManager::Levels)
                                       .required()
                                       .containing(levelParts())
                                       .routes({"RouteToStop", "RouteToDrop"})
                                       .carrying("LevelPar")
                                       .field("Buses", &LevelManager::Buses)
                                       .required()
                                       .field("StartPoints", &LevelManager::StartPoints)
                                       .required()
                                       .sameCountAs("Levels")
                                       .field("PausePage", &LevelManager::PausePage)
                                       .required()
                                       .field("HelpPage", &LevelManager::HelpPage)
                                       .required()
                                       .field("TimeText", &LevelManager::TimeText)
                                       .required()
                                       .field("timer", &LevelManager::timer)
                                       .op("LoadLevel", &LevelManager::LoadLevel)
                                       .op("StartTimer", &LevelManager::StartTimer)
                                       .op("Pause", &LevelManager::Pause)
                                       .op("Resume", &LevelManager::Resume)
                                       .op("Retry", &LevelManager::Retry)
                                       .op("Home", &LevelManager::Home)
                                       .op("StartHelp", &LevelManager::StartHelp)
                                       .op("HelpOK", &LevelManager::HelpOK)
                                       .op("PauseHelp", &LevelManager::PauseHelp)
                                       .build();
    return type;
}

void LevelManager::awake() {
    LevelInPlay::of(slots()) = {}; // a new attempt: nothing is in play until LoadLevel
    LevelRun::of(slots()) = {};
    if (!store().hasKey("CurrentLevel")) store().setInt("CurrentLevel", 1);
    if (!store().hasKey("CurrentBus")) store().setInt("CurrentBus", 1);
    invoke("LoadLevel", 1.0);
    setActive(PausePage, false);
    timer = randomRange(240, 420);
    setActive(HelpPage, false);
}

namespace {
// The entry of `list` for the 1-based `number`, or none when the list has no such entry.
ObjectId entry(const std::vector<ObjectId>& list, int64_t number) {
    return number >= 1 && number <= int64_t(list.size()) ? list[size_t(number - 1)] : ObjectId{};
}
} // namespace

void LevelManager::LoadLevel() {
    int64_t level = store().getInt("CurrentLevel");
    log("lvl=" + std::to_string(level));
    // The complete screen's next button raises the level past the last one; such a level (or a broken
    // key) plays the nearest level that exists rather than none.
    int64_t played = level;
    if (!Levels.empty() && (level < 1 || level > int64_t(Levels.size()))) {
        played = level < 1 ? 1 : int64_t(Levels.size());
        log("there is no level " + std::to_string(level) + "; playing level " + std::to_string(played));
    }
    int64_t busNumber = store().getInt("CurrentBus");
    if (busNumber < 1 || busNumber > int64_t(Buses.size())) {
        log("there is no bus " + std::to_string(busNumber) + "; driving bus 1");
        busNumber = 1;
    }
    ObjectId group = entry(Levels, played), bus = entry(Buses, busNumber);
    LevelRun& run = LevelRun::of(slots());
    run = {};
    run.level = int(played);
    if (const LevelPar* par = resolve(ScriptHandle<LevelPar>{group})) run.par = par->par;
    if (group) {
        fitPickUpBay(group, bus);
        setActive(group, true);
    } else {
        log("error: LevelManager has no level group for level " + std::to_string(played));
    }

    // The markers are found once, in the level group just switched on (the only one that is on).
    LevelInPlay& inPlay = LevelInPlay::of(slots());
    inPlay = {bus, find("Complete-Parking_pickup"), find("Complete-Parking_drop"), find("ViaToStop"),
              find("ViaToDrop")};
    if (bus) {
        if (ObjectId start = entry(StartPoints, played)) {
            setPosition(bus, position(start));
            setRotation(bus, rotation(start));
        } else {
            log("error: LevelManager has no start point for level " + std::to_string(played));
        }
        setActive(bus, true);
    } else {
        log("error: LevelManager has no buses");
    }

    invoke("StartTimer", 0.5);
    if (level == 1) invoke("StartHelp", 1.0);
}

// Every bus fits every level's pick-up bay: one shorter than the bus needs is made that long (BayFit),
// before the level comes on and its trigger's body is made.
void LevelManager::fitPickUpBay(ObjectId group, ObjectId bus) {
    Box body;
    if (!bus || !colliderBox(bus, body)) return;
    auto* check = resolve(ScriptHandle<BusParkingCheck>{child(group, "ParkCollider")});
    if (check && check->JudgeBay) check->fitTo(body.size.z);
}

void LevelManager::StartTimer() {
    if (LevelRun& run = LevelRun::of(slots()); run.level && run.startedAt < 0) run.startedAt = time();
    char shown[32];
    std::snprintf(shown, sizeof shown, "%02d : %02d", timer / 60, timer % 60);
    setText(TimeText, shown);
    --timer;
    invoke("StartTimer", 1.0);
    if (timer < 0) {
        cancelInvoke();
        go(*this, routes::timeUp());
    }
}

void LevelManager::Pause() {
    setActive(PausePage, true);
    setTimeScale(0);
}

void LevelManager::Resume() {
    setTimeScale(1);
    setActive(PausePage, false);
}

void LevelManager::Retry() {
    setTimeScale(1);
    setActive(PausePage, false);
    go(*this, routes::pauseRetry(activeSceneName()));
}

void LevelManager::Home() {
    setTimeScale(1);
    setActive(PausePage, false);
    go(*this, routes::pauseHome());
}

void LevelManager::StartHelp() {
    setActive(HelpPage, true);
}

void LevelManager::HelpOK() {
    setActive(HelpPage, false);
    if (helpFromPause_) setActive(PausePage, true); // back where it was opened; the level stays paused
    helpFromPause_ = false;
}

// The help page again, from the pause page: the countdown stays stopped while it is read.
void LevelManager::PauseHelp() {
    helpFromPause_ = true;
    setActive(PausePage, false);
    setActive(HelpPage, true);
}

} // namespace sky
