// The backdrop: an 8-bit DIB section of the screen's size with its own blue
// palette ramp, the title drawn into it at the first paint.
#include "shell/backdrop_win.h"

#include "shell/backdrop.h"
#include "shell/handlers.h"
#include "state/setup_state.h"

static const char TITLE[] = DESCRIBED_NAME " - Setup";

void buildBackdrop(HWND window) {
    const SIZE_T headerSize = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
    HGLOBAL headerBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, headerSize);
    BITMAPINFO *header = headerBlock ? static_cast<BITMAPINFO *>(GlobalLock(headerBlock)) : nullptr;
    if (!header) return;
    setup.backdropHeaderBlock = headerBlock;

    BITMAPINFOHEADER &info = header->bmiHeader;
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = setup.screenWidth;
    info.biHeight = setup.screenHeight;  // positive: rows stored bottom-up
    info.biPlanes = 1;
    info.biBitCount = 8;
    info.biCompression = BI_RGB;
    info.biSizeImage = backdropStride(setup.screenWidth) * setup.screenHeight;
    info.biClrUsed = 256;

    bool paletteFailed = true;
    const SIZE_T paletteSize = sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY);
    HGLOBAL paletteBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, paletteSize);
    LOGPALETTE *palette = paletteBlock ? static_cast<LOGPALETTE *>(GlobalLock(paletteBlock)) : nullptr;
    if (palette) {
        palette->palVersion = 0x300;
        palette->palNumEntries = 256;
        for (int i = 0; i < 256; ++i) {
            palette->palPalEntry[i].peBlue = static_cast<BYTE>(i);
            palette->palPalEntry[i].peFlags = PC_NOCOLLAPSE;
            header->bmiColors[i].rgbBlue = static_cast<BYTE>(i);
        }
        setup.backdropPalette = CreatePalette(palette);
        paletteFailed = setup.backdropPalette == nullptr;
        GlobalUnlock(paletteBlock);
    }
    if (paletteBlock) GlobalFree(paletteBlock);

    HDC dc = GetDC(window);
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, header, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(window, dc);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
    } else {
        setup.backdropBitmap = bitmap;
        setup.backdropBits = static_cast<uint8_t *>(bits);
        // Without a palette the picture stays black.
        if (!paletteFailed)
            fillGradient(setup.backdropBits, info.biWidth, info.biHeight, info.biSizeImage / info.biHeight);
    }
    // The block stays allocated for the rest of the run; only the lock ends.
    GlobalUnlock(headerBlock);
}

HFONT createTitleFont() {
    LOGFONTA font = {};
    font.lfHeight = 42;
    font.lfWidth = 20;
    font.lfWeight = FW_HEAVY;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_ROMAN;
    return CreateFontIndirectA(&font);
}

// A bitmap painted unscaled at the window's top-left corner, through palette
// where there is one; the platform clips it to the update region. The
// backdrop gets its title drawn into it at its first paint: a navy copy with
// a pure blue copy 3 pixels right and 1 lower, so navy shows along the left
// and upper edges.
void paintBitmap(HWND window, HBITMAP bitmap, int width, int height, HPALETTE palette) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HDC memory = bitmap ? CreateCompatibleDC(dc) : nullptr;
    if (memory) {
        HPALETTE oldPalette = nullptr;
        HPALETTE oldMemoryPalette = nullptr;
        if (palette) {
            oldPalette = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
            oldMemoryPalette = SelectPalette(memory, palette, FALSE);
        }
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        if (bitmap == setup.backdropBitmap && setup.titlePending == 1) {
            setup.titlePending = 0;
            HGDIOBJ oldFont = SelectObject(memory, setup.titleFont);
            SetBkMode(memory, TRANSPARENT);
            SetTextColor(memory, 0x00800000);
            TextOutA(memory, 10, 10, TITLE, sizeof TITLE - 1);
            SetTextColor(memory, 0x02FF0000);
            TextOutA(memory, 13, 11, TITLE, sizeof TITLE - 1);
            if (oldFont) SelectObject(memory, oldFont);
        }
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
        if (oldMemoryPalette) SelectPalette(memory, oldMemoryPalette, FALSE);
        if (oldBitmap) SelectObject(memory, oldBitmap);
        DeleteDC(memory);
    }
    EndPaint(window, &paint);
}

LRESULT onMainWindowPaint(HWND window, UINT, WPARAM, LPARAM) {
    paintBitmap(window, setup.backdropBitmap, setup.screenWidth, setup.screenHeight, setup.backdropPalette);
    return 0;
}
