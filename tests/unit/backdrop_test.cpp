// The backdrop's gradient and row stride.
#include <gtest/gtest.h>

#include <vector>

#include "shell/backdrop.h"

TEST(Backdrop, GradientRowsForCommonScreenHeights) {
    // The top value follows from the other two as 255 - (height - 1) / rowsPerIndex in
    // whole-number division: 600 rows at 3 per index give 599 / 3 = 199, so 56. A new height needs
    // both values worked out together.
    struct Case {
        int height, rowsPerIndex, top;
    } cases[] = {{480, 2, 16}, {600, 3, 56}, {768, 4, 64}, {1024, 5, 51}, {200, 1, 56}, {254, 1, 2}, {1, 1, 255}};
    const int width = 30;
    const int stride = backdropStride(width);
    for (const Case &c : cases) {
        std::vector<uint8_t> bits(static_cast<size_t>(stride) * c.height, 0xEE);
        fillGradient(bits.data(), width, c.height, stride);
        for (int row = 0; row < c.height; ++row) {
            // Row 0 of the buffer is the bottom of the picture, so the index starts at 255 there
            // and falls as the row number grows.
            int expected = 255 - row / c.rowsPerIndex;
            ASSERT_EQ(bits[static_cast<size_t>(row) * stride], expected) << "height " << c.height << " row " << row;
            ASSERT_EQ(bits[static_cast<size_t>(row) * stride + width - 1], expected);
        }
        EXPECT_EQ(bits[0], 255) << "bottom line";
        EXPECT_EQ(bits[static_cast<size_t>(c.height - 1) * stride], c.top) << "top line of " << c.height;
    }
}

TEST(Backdrop, StrideRoundsUpToFourAndLeavesThePaddingAlone) {
    EXPECT_EQ(backdropStride(1366), 1368);
    EXPECT_EQ(backdropStride(1024), 1024);
    EXPECT_EQ(backdropStride(1), 4);
    const int width = 1366, height = 3, stride = backdropStride(width);
    // The three rows hold 255, 254 and 253, so a zero left in columns 1366 and 1367 shows that the
    // fill stopped at the width.
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * height, 0);
    fillGradient(bits.data(), width, height, stride);
    for (int row = 0; row < height; ++row) {
        EXPECT_EQ(bits[static_cast<size_t>(row) * stride + 1365], 255 - row);
        EXPECT_EQ(bits[static_cast<size_t>(row) * stride + 1366], 0);
        EXPECT_EQ(bits[static_cast<size_t>(row) * stride + 1367], 0);
    }
}
