// The progress bar's arithmetic: the decimal fixed-point step width, the
// accumulator that widens the fill and the percentage. Portable; no floats.
#pragma once
#include <cstdint>

constexpr int PROGRESS_DIGITS = 5;       // whole pixels, then four decimal digits
constexpr int32_t PROGRESS_ADVANCES = 24;  // advances the percentage counts
constexpr int32_t PROGRESS_FILL_TOP = 2;
constexpr int32_t PROGRESS_FILL_BOTTOM = 18;
constexpr int PERCENT_TEXT_SIZE = 4;     // "100" and its terminator

// The part of the bar's state that does not touch the platform. The fill
// rectangle is always left 0, top PROGRESS_FILL_TOP, bottom
// PROGRESS_FILL_BOTTOM; only its right edge moves.
struct ProgressCount {
    int32_t barWidth;
    int32_t fillRight;
    int32_t increment[PROGRESS_DIGITS];
    int32_t accumulator[PROGRESS_DIGITS];
    int32_t total;
    int32_t current;  // the advance in progress, from 1; stops at total + 1
    char percentText[PERCENT_TEXT_SIZE];
};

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
