#pragma once
// The game's background tune "Shuttle Hop": 16 bars in C major at 112.5 bpm, looping.
// It is a step sequence of sixteenth notes; each step starts a few voices.
#include "app/audio/Dsp.h"

namespace sky::dsp::music {

inline constexpr int kStepsPerBar = 16;
inline constexpr int kBars = 16;
inline constexpr int kSteps = kStepsPerBar * kBars;

// Frames of one sixteenth note. At 112.5 bpm it is 2/15 s: 6400 frames at 48 kHz, 5880 at 44.1 kHz,
// so the loop is a whole number of frames and its seam falls exactly on a step.
int stepFrames(int sampleRate);

// The voices that begin on `step` (0 .. kSteps-1), always in the same order, so that seeding their noise
// from (step, place in the list) makes every pass of the loop sound the same.
void voicesAtStep(int step, float stepSeconds, RecipeList& out);

// Delay of the melody's echo: a dotted eighth, in steps.
inline constexpr int kEchoSteps = 3;
inline constexpr float kEchoFeedback = 0.33f;

} // namespace sky::dsp::music
