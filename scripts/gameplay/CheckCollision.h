#pragma once
#include <vector>

#include "scripts/platform/Script.h"

namespace sky {

// The player's bus's failure rules: traffic cars wear the life bar down, a pedestrian ends the attempt.
// Scenery (a wall, a post, a fence, a building: anything solid that is not a car) costs nothing, but the
// hit is felt: a scrape as loud as the bus was fast, and a punch of the chase camera.
//
// One meeting with a car is one crash: while the two stay pressed together, and for kParted seconds
// after they part, a touch that begins again costs nothing. Contact is only heard of when it begins, so
// the two count as still pressed together while the car stands within kPressed of where it stood
// against the bus at the last touch.
class CheckCollision : public ScriptOf<CheckCollision, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr int kFullLife = 100;
    static constexpr int kCrashCost = 10;
    // A pedestrian touched is run over only when the bus goes at them at least this fast (m/s): one who
    // walks into a standing bus is not (pedestrians wait for a standing bus, WaitForBus).
    static constexpr float kRunOverSpeed = 0.25f;
    static constexpr double kParted = 1.0;   // seconds apart before a touch is a new crash
    static constexpr float kPressed = 0.25f; // metres
    static constexpr float kHardHit = 8;     // m/s (about 30 km/h): a scenery hit this fast is the loudest
    static constexpr float kFeltHit = 0.3f;  // m/s: a touch slower than this is not felt

    ObjectId lifeSlider;
    int lifeVal = kFullLife;

    void start() override;
    void update() override;
    void onCollisionEnter(ObjectId other) override;
    void onTriggerEnter(ObjectId other) override;
    void onTriggerStay(ObjectId other) override;

  private:
    void judgePedestrian(ObjectId other);
    void hitScenery();
    struct Meeting {
        ObjectId car;
        Vec3 offset;      // the car from the bus at the last touch
        double lastTouch; // game time
    };
    Vec3 offsetTo(ObjectId car) const { return position(car) - position(gameObject()); }

    std::vector<Meeting> meetings_; // the cars met within the last kParted seconds
    float lastSpeed_ = 0;           // m/s at the last frame: what the bus had before this frame's hits
};

} // namespace sky
