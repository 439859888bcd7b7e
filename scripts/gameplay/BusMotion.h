#pragma once
#include "scripts/platform/Script.h"

namespace sky::busmotion {

// Below this (km/h either way) the bus stands, as its vehicle counts it: the brake held then backs it up.
inline constexpr float kStandstillKmh = 1.0f;

// The bus's speed along its nose in km/h, negative while it backs up; level, so a bump is no speed.
float forwardKmh(const Script& script, ObjectId bus);

// Backing up, or standing with a pedal held that backs it up (the brake or a reverse throttle): what the
// R on the speedometer and the reversing beeper show.
bool reversing(const Script& script, ObjectId bus);

} // namespace sky::busmotion
