// The progress bar's portable record, which the setup state holds: the
// fill's right edge, the fixed-point step and accumulator, the percentage.
#pragma once
#include <cstdint>

constexpr int PROGRESS_DIGITS = 5;    // whole pixels, then four decimal digits
constexpr int PERCENT_TEXT_SIZE = 4;  // "100" and its terminator

// The part of the bar's state that does not touch the platform. The fill's
// left, top and bottom edges are the bar's fixed ones; only its right edge moves.
struct ProgressCount {
    int32_t barWidth;
    int32_t fillRight;
    int32_t increment[PROGRESS_DIGITS];
    int32_t accumulator[PROGRESS_DIGITS];
    int32_t total;
    int32_t current;  // the advance in progress, from 1; stops at total + 1
    char percentText[PERCENT_TEXT_SIZE];
};
