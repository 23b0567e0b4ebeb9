// The progress bar's arithmetic: the decimal fixed-point step width, the
// accumulator that widens the fill and the percentage. Portable; no floats.
#include "install/progress_bar.h"

#include "state/text.h"

void startProgress(ProgressCount &count, int32_t barWidth, int32_t steps) {
    if (steps < 1) steps = 1;
    if (barWidth < 0) barWidth = 0;
    count.barWidth = barWidth;
    count.total = PROGRESS_ADVANCES;
    count.current = 1;
    // Long division to four decimal places. The remainder stays below steps;
    // each digit counts how often steps goes into ten times the remainder,
    // taken as ten additions of it, so that nothing outgrows 32 bits and the
    // program needs no 64-bit division helper.
    count.increment[0] = barWidth / steps;
    uint32_t remainder = uint32_t(barWidth % steps);
    const uint32_t divisor = uint32_t(steps);
    for (int k = 1; k < PROGRESS_DIGITS; ++k) {
        uint32_t digit = 0, scaled = 0;
        for (int addition = 0; addition < 10; ++addition) {
            if (scaled >= divisor - remainder) {
                scaled -= divisor - remainder;
                ++digit;
            } else {
                scaled += remainder;
            }
        }
        count.increment[k] = int32_t(digit);
        remainder = scaled;
    }
    for (int32_t &digit : count.accumulator) digit = 0;
    count.fillRight = 0;
    count.percentText[0] = 0;
}

bool advanceProgress(ProgressCount &count) {
    for (int k = PROGRESS_DIGITS - 1; k >= 1; --k) {
        count.accumulator[k] += count.increment[k];
        if (count.accumulator[k] >= 10) {
            count.accumulator[k - 1] += 1;
            count.accumulator[k] -= 10;
        }
    }
    // One pixel at a time, never past the bar's width.
    while (count.accumulator[0] > 0) {
        if (count.fillRight < count.barWidth - 1)
            count.fillRight += 1;
        else
            count.fillRight = count.barWidth;
        count.accumulator[0] -= 1;
    }
    // This advance's whole pixels are painted by the next one, after that
    // advance's carry, so the first advance paints nothing.
    count.accumulator[0] = count.increment[0];
    if (count.current > count.total) return false;
    formatText(count.percentText, "%d", int(count.current * 100 / count.total));
    count.current += 1;
    return true;
}

int32_t percentTextLeft(int32_t barWidth, int32_t textWidth) { return barWidth / 2 - textWidth / 2; }
