// The shared look of the four pages: the picture "IDB_PLUMEX" painted at the
// top-left corner, and green-on-dark-blue edits and labels.
#include "pages/page_frame_win.h"

#include "shell/backdrop_win.h"
#include "shell/handlers.h"
#include "state/setup_state.h"

static const COLORREF PAGE_TEXT_COLOR = 0x0000FF00;
static const COLORREF PAGE_BACK_COLOR = 0x00880000;

void createPageFrame() {
    setup.pageBitmap = LoadBitmapA(setup.instance, "IDB_PLUMEX");
    GetObjectA(setup.pageBitmap, sizeof setup.pageBitmapInfo, &setup.pageBitmapInfo);
    setup.pageBrush = CreateSolidBrush(PAGE_BACK_COLOR);
}

// The whole picture, unscaled.
LRESULT paintPageFrame(HWND page, UINT, WPARAM, LPARAM) {
    paintBitmap(page, setup.pageBitmap, setup.pageBitmapInfo.bmWidth, setup.pageBitmapInfo.bmHeight, nullptr);
    return 0;
}

LRESULT colorPageControl(HWND, UINT, WPARAM first, LPARAM) {
    HDC dc = reinterpret_cast<HDC>(first);
    SetTextColor(dc, PAGE_TEXT_COLOR);
    SetBkColor(dc, PAGE_BACK_COLOR);
    return reinterpret_cast<LRESULT>(setup.pageBrush);
}
