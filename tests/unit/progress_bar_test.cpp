// The progress bar's arithmetic against the worked sequences: step widths,
// right edges after each advance, the percentages and the text position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/progress_bar.h"

namespace {

// A count is started with a bar width and a step count, then advanced 24 times, and after each
// advance its right edge is compared with a table or a formula. The step width is kept as a whole
// number and four decimal digits, so the sums need no floating point. The first advance leaves the
// edge at 0, which is why 23 steps need 24 advances to reach the full width. Further tests take
// other step counts, the position of the text and divisors up to the 32-bit limit.
constexpr int32_t STEPS = 23;

// increment holds the step width by decimal places, whole part first: 438 / 23 = 19.0434... gives
// 19, 0, 4, 3, 4, cut off and not rounded. rightEdges[n] belongs to advance n + 1.
struct WorkedSequence {
    int32_t barWidth;
    int32_t increment[PROGRESS_DIGITS];
    int32_t rightEdges[PROGRESS_ADVANCES];
};

const WorkedSequence workedSequences[] = {
    {438,
     {19, 0, 4, 3, 4},
     {0, 19, 38, 57, 76, 95, 114, 133, 152, 171, 190, 209, 228, 247, 266, 285, 304, 323, 342, 361, 380, 399, 418,
      438}},
    {100,
     {4, 3, 4, 7, 8},
     {0, 4, 9, 13, 17, 22, 26, 30, 35, 39, 43, 48, 52, 56, 61, 65, 69, 74, 78, 82, 87, 91, 95, 100}},
    {20, {0, 8, 6, 9, 5}, {0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 13, 14, 15, 16, 17, 18, 19, 19, 20}},
    {460,
     {20, 0, 0, 0, 0},
     {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 320, 340, 360, 380, 400, 420, 440,
      460}},
    {0, {0, 0, 0, 0, 0}, {}},
};

// The whole part of 100 * n / 24 for advance n: the 17th gives 70.83 and so 70. The bar width has
// no part in it.
const char *const percentages[PROGRESS_ADVANCES] = {"4",  "8",  "12", "16", "20", "25", "29", "33",
                                                    "37", "41", "45", "50", "54", "58", "62", "66",
                                                    "70", "75", "79", "83", "87", "91", "95", "100"};

}  // namespace

TEST(ProgressBar, WorkedSequencesGiveTheirIncrementsAndRightEdges) {
    for (const WorkedSequence &sequence : workedSequences) {
        SCOPED_TRACE("width " + std::to_string(sequence.barWidth));
        ProgressCount count;
        std::memset(&count, 0x5A, sizeof count);  // start does not rely on a zeroed record
        startProgress(count, sequence.barWidth, STEPS);
        for (int k = 0; k < PROGRESS_DIGITS; ++k) EXPECT_EQ(count.increment[k], sequence.increment[k]) << "digit " << k;
        EXPECT_EQ(count.fillRight, 0);
        for (int n = 0; n < PROGRESS_ADVANCES; ++n) {
            ASSERT_TRUE(advanceProgress(count)) << "advance " << n + 1;
            EXPECT_EQ(count.fillRight, sequence.rightEdges[n]) << "advance " << n + 1;
            EXPECT_STREQ(count.percentText, percentages[n]) << "advance " << n + 1;
            // Place 0 is the whole part and may exceed 9. The decimal places must each stay a
            // single digit, with any excess carried upward.
            for (int k = 1; k < PROGRESS_DIGITS; ++k) {
                EXPECT_GE(count.accumulator[k], 0);
                EXPECT_LE(count.accumulator[k], 9);
            }
        }
    }
}

// The closed form: after advance n the edge is the smaller of the width and
// (n - 1) * whole + floor(n * fraction); the 24th advance lands on the width.
TEST(ProgressBar, FillEndsAtFullWidthForEveryWidth) {
    for (int32_t width = 0; width <= 4000; ++width) {
        ProgressCount count = {};
        startProgress(count, width, STEPS);
        const int32_t fraction = count.increment[1] * 1000 + count.increment[2] * 100 + count.increment[3] * 10 +
                                 count.increment[4];  // in units of 1/10000
        // The five places read as one number equal the width in ten-thousandths divided by 23,
        // rounded down: for 438 that is 19 * 10000 + 434 = 190434.
        ASSERT_EQ(int64_t(count.increment[0]) * 10000 + fraction, int64_t(width) * 10000 / STEPS) << "width " << width;
        int32_t previous = 0;
        for (int32_t n = 1; n <= PROGRESS_ADVANCES; ++n) {
            advanceProgress(count);
            // At width 438 the 24th advance gives 23 * 19 + 24 * 434 / 10000 = 437 + 1 = 438. The
            // fraction counts n times but the whole part only n - 1 times, and that extra fraction
            // makes up for the decimal digits cut off.
            int32_t expected = (n - 1) * count.increment[0] + n * fraction / 10000;
            if (expected > width) expected = width;
            ASSERT_EQ(count.fillRight, expected) << "width " << width << " advance " << n;
            ASSERT_GE(count.fillRight, previous);
            previous = count.fillRight;
        }
        ASSERT_EQ(count.fillRight, width) << "width " << width;
    }
}

TEST(ProgressBar, AdvancesAfterTheLastFillTheWholeWidthAndWriteNoText) {
    for (int32_t width : {438, 20, 0}) {
        ProgressCount count = {};
        startProgress(count, width, STEPS);
        for (int n = 0; n < PROGRESS_ADVANCES; ++n) advanceProgress(count);
        // current ends at 25 and must stay there, however often the bar is advanced afterwards.
        EXPECT_EQ(count.current, PROGRESS_ADVANCES + 1);
        for (int extra = 0; extra < 3; ++extra) {
            EXPECT_FALSE(advanceProgress(count));
            EXPECT_EQ(count.fillRight, width);
            EXPECT_EQ(count.current, PROGRESS_ADVANCES + 1);
            EXPECT_STREQ(count.percentText, "100");
        }
    }
}

TEST(ProgressBar, OtherStepCountsStillCountTwentyFourAdvances) {
    // The width is divided by the step count given, the percentage always by 24.
    ProgressCount count = {};
    startProgress(count, 100, 4);
    EXPECT_EQ(count.increment[0], 25);
    EXPECT_EQ(count.total, 24);
    advanceProgress(count);
    EXPECT_STREQ(count.percentText, "4");
    advanceProgress(count);
    // The first advance left the edge at 0, so the second is the one that shows the 25.
    EXPECT_EQ(count.fillRight, 25);
    // A step count below 1 divides by 1 rather than by zero.
    startProgress(count, 100, 0);
    EXPECT_EQ(count.increment[0], 100);
    advanceProgress(count);
    advanceProgress(count);
    EXPECT_EQ(count.fillRight, 100);
}

// Each width is halved by itself before the subtraction: 438 / 2 - 7 / 2 = 219 - 3 = 216, where
// halving the difference 431 would give 215. A text wider than the bar gets a negative position.
TEST(ProgressBar, PercentTextIsCentredWithHalvesTruncatedTowardZero) {
    struct Case {
        int32_t barWidth, textWidth, left;
    };
    const Case cases[] = {{438, 7, 216}, {438, 24, 207}, {100, 15, 43}, {0, 7, -3}, {0, 8, -4}, {21, 21, 0}};
    for (const Case &c : cases) EXPECT_EQ(percentTextLeft(c.barWidth, c.textWidth), c.left) << c.barWidth << "/" << c.textWidth;
}

// The step width's decimal places for step counts whose remainder times ten
// no longer fits 32 bits, against long division done with signed 64 bits.
TEST(ProgressBar, StepWidthDigitsHoldForStepCountsUpToTheLargest) {
    const int32_t cases[][2] = {{438, 23}, {1, 3}, {439, 440}, {INT32_MAX, 7}, {INT32_MAX - 1, INT32_MAX},
                                {1000, 300000000}, {214748365, 214748366}, {5, INT32_MAX}};
    for (const auto &pair : cases) {
        ProgressCount count{};
        startProgress(count, pair[0], pair[1]);
        // Kept in 64 bits because remainder * 10 can pass INT32_MAX: 214748365 * 10 = 2147483650
        // is already 3 too large.
        int64_t remainder = pair[0] % pair[1];
        EXPECT_EQ(count.increment[0], pair[0] / pair[1]);
        for (int k = 1; k < PROGRESS_DIGITS; ++k) {
            EXPECT_EQ(count.increment[k], int32_t(remainder * 10 / pair[1])) << pair[0] << "/" << pair[1] << " digit " << k;
            // What is left over goes into the next place: for 439 / 440, 4390 gives 9 with 430
            // over, then 4300 gives 9 again with 340 over.
            remainder = remainder * 10 % pair[1];
        }
    }
}
