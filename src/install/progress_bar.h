// The progress bar's arithmetic: the decimal fixed-point step width, the
// accumulator that widens the fill and the percentage. Portable; no floats.
#pragma once
#include <cstdint>

#include "state/progress_count.h"

constexpr int32_t PROGRESS_ADVANCES = 24;  // advances the percentage counts
constexpr int32_t PROGRESS_FILL_TOP = 2;
constexpr int32_t PROGRESS_FILL_BOTTOM = 18;

// Divides barWidth by steps to four decimal places and empties the fill.
// A step count below 1 is taken as 1, so the division is always defined.
void startProgress(ProgressCount &count, int32_t barWidth, int32_t steps);

// One advance: carries the decimals, widens the fill by the whole pixels
// pending from the previous advance and keeps this advance's whole pixels
// for the next. Returns true when this advance writes a percentage; then
// percentText holds it and current has moved on.
bool advanceProgress(ProgressCount &count);

// Left edge of a text of width textWidth centred on the bar, each half
// truncated toward zero.
int32_t percentTextLeft(int32_t barWidth, int32_t textWidth);
