// The backdrop built on the real platform: DIB section, palette, gradient.
#include <gtest/gtest.h>

#include <windows.h>

#include "shell/backdrop_win.h"
#include "state/setup_state.h"

// Builds the backdrop for a screen of 1366 by 768 and reads back the bitmap, palette and header
// block that buildBackdrop leaves in the shared setup state. The screen size must be set before
// the call, as the bitmap takes its measures from it.
TEST(BackdropOnThePlatform, BuildsAPalettedDibSectionWithTheGradient) {
    setup.screenWidth = 1366;
    setup.screenHeight = 768;
    buildBackdrop(nullptr);
    ASSERT_NE(setup.backdropBitmap, nullptr);
    ASSERT_NE(setup.backdropPalette, nullptr);
    DIBSECTION section = {};
    ASSERT_EQ(GetObjectA(setup.backdropBitmap, sizeof section, &section), (int)sizeof section);
    EXPECT_EQ(section.dsBmih.biBitCount, 8);
    // Lines of a DIB are padded to a multiple of four bytes, so 1366 pixels of one byte take 1368.
    EXPECT_EQ(section.dsBm.bmWidthBytes, 1368);
    const uint8_t *bits = setup.backdropBits;
    EXPECT_EQ(bits[0], 255);                      // the bottom line
    // Lines are stored bottom up, so the top one comes last, at index 767.
    EXPECT_EQ(bits[767 * 1368], 64);              // the top line
    EXPECT_EQ(bits[767 * 1368 + 1366], 0);        // padding stays 0
    PALETTEENTRY entry = {};
    ASSERT_EQ(GetPaletteEntries(setup.backdropPalette, 128, 1, &entry), 1u);
    EXPECT_EQ(entry.peRed, 0);
    EXPECT_EQ(entry.peGreen, 0);
    EXPECT_EQ(entry.peBlue, 128);
    EXPECT_EQ(entry.peFlags, PC_NOCOLLAPSE);
    ASSERT_NE(setup.backdropHeaderBlock, nullptr);
    const BITMAPINFO *header = static_cast<const BITMAPINFO *>(GlobalLock(setup.backdropHeaderBlock));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->bmiHeader.biSizeImage, 1368u * 768u);
    EXPECT_EQ(header->bmiHeader.biClrUsed, 256u);
    EXPECT_EQ(header->bmiColors[200].rgbBlue, 200);
    EXPECT_EQ(header->bmiColors[200].rgbRed, 0);
    GlobalUnlock(setup.backdropHeaderBlock);
}
