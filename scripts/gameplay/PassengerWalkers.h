#pragma once
#include <vector>

#include "scripts/platform/Script.h"

namespace sky {

// One leg of a passenger's walk: face the look point, play "walk", move in a straight line to the
// destination's world position as it stands now, then schedule the next step.
struct WalkLeg {
    const char* look;
    const char* destination;
    double duration;
    const char* next; // nullptr: the walk ends here
    double after;
};

// What every walker shares: walking one leg. A named point that is missing costs one log line and that
// leg's turn or move; the walk goes on.
class Walker : public Script {
  protected:
    void walk(const WalkLeg& leg);
};

// A passenger who boards at the pick-up stop: three legs into the bus, then gone. The two boarding
// classes differ only in how long the last leg takes.
class BoardingWalker : public Walker {
  public:
    float walktofirstpoint = 0; // seconds of the first leg, and its delay to the second

    void StartWalkingtoBusPoint1();
    void StartWalkingtoBusPoint2();
    void StartWalkingtoBusPoint3();
    void ChangeParent();

  protected:
    virtual double lastLegSeconds() const = 0;
};

class WalktoBus : public ScriptOf<WalktoBus, BoardingWalker> {
  public:
    static const ScriptType& scriptTypeInfo();
    // The current level's passenger of this class: one slot per game, which the next level's passenger
    // overwrites.
    static ScriptHandle<WalktoBus>& Instance(GameSlots& game);
    void awake() override;

  protected:
    double lastLegSeconds() const override { return 5; }
};

class WalktoBus2 : public ScriptOf<WalktoBus2, BoardingWalker> {
  public:
    static const ScriptType& scriptTypeInfo();
    static ScriptHandle<WalktoBus2>& Instance(GameSlots& game);
    void awake() override;

  protected:
    double lastLegSeconds() const override { return 2; }
};

// A passenger who walks from the bus to the aircraft in seven legs; from the fourth leg on the park
// camera keeps it in view.
class WalktoFlight : public ScriptOf<WalktoFlight, Walker> {
  public:
    static const ScriptType& scriptTypeInfo();
    static ScriptHandle<WalktoFlight>& Instance(GameSlots& game);

    int LookatPas = 0; // 1: `cam` turns toward the passenger every frame
    ObjectId cam;

    void awake() override;
    void lateUpdate() override;

    void StartWalkingtoFlightPoint1();
    void StartWalkingtoFlightPoint2();
    void StartWalkingtoFlightPoint3();
    void StartWalkingtoFlightPoint4();
    void StartWalkingtoFlightPoint5();
    void StartWalkingtoFlightPoint6();
    void StartWalkingtoFlightPoint7();
    void LookatPassengers();
};

// The passengers the bus brings to the aircraft. At the drop press they step out of the bus's door, one
// behind the other, and hurry to the aircraft's steps and up them; the drop-off stand lies beside the
// steps. The aircraft turns to leave 1.1 s after the press, under the cut to its camera: whoever is still
// on the way then is taken aboard with it, out of sight, and the steps stay standing on the apron.
class BoardAircraft : public ScriptOf<BoardAircraft, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static ScriptHandle<BoardAircraft>& Instance(GameSlots& game);

    std::vector<ObjectId> Passengers; // switched off until the press; the first walks ahead
    std::vector<ObjectId> Route;      // the aircraft's points after the bus's door: steps' foot to door
    float pace = 2.0f;                // metres per second: a brisk walk, the aircraft is waiting
    float spacing = 0.9f;             // metres between one passenger and the next
    ObjectId Steps; // optional: stays standing on the apron once the last is in, as the aircraft leaves

    void awake() override;
    void update() override;

    // Starts the walk from `bus` (its door's outside point "Climbingpoint1"); `secondsLeft` from now
    // everyone is aboard. Any later call is ignored.
    void Begin(ObjectId bus, double secondsLeft);

  private:
    void place(size_t passenger, double along);
    std::vector<Vec3> path_; // world points, the bus's door first
    double length_ = 0;
    void goAboard();
    double began_ = -1; // game time of the press; below 0 before it
    double aboardAt_ = 0;
    bool aboard_ = false;
};

} // namespace sky
