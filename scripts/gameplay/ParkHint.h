#pragma once
#include <string>

#include "scripts/platform/Script.h"

namespace sky {

// The HUD's parking hint: a stop's trigger tells it what to say every physics step while the bus is in
// the stop but not parked (BusParkingCheck); it hides once nobody has asked for a moment.
class ParkHint : public ScriptOf<ParkHint, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static constexpr double kShowFor = 0.1; // seconds after the last request

    ObjectId Panel; // switched on while a hint shows
    ObjectId Label; // the text on it

    void start() override;
    void update() override;
    void show(const std::string& hint); // "" asks for none

  private:
    std::string text_;
    double askedAt_ = -1e9;
    bool shown_ = true; // so that the first frame hides it
};

} // namespace sky
