// The shared look of the four pages: the picture "IDB_PLUMEX" painted at the
// top-left corner, and green-on-dark-blue edits and labels.
#include "pages/page_frame_win.h"

#include "shell/handlers.h"
#include "state/setup_state.h"

static const COLORREF PAGE_TEXT_COLOR = 0x0000FF00;
static const COLORREF PAGE_BACK_COLOR = 0x00880000;

void createPageFrame() {
    setup.pageBitmap = LoadBitmapA(setup.instance, "IDB_PLUMEX");
    GetObjectA(setup.pageBitmap, sizeof setup.pageBitmapInfo, &setup.pageBitmapInfo);
    setup.pageBrush = CreateSolidBrush(PAGE_BACK_COLOR);
}

LRESULT paintPageFrame(HWND page, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, setup.pageBitmap);
    // The whole picture, unscaled; the platform clips it to the update region.
    BitBlt(dc, 0, 0, setup.pageBitmapInfo.bmWidth, setup.pageBitmapInfo.bmHeight, memory, 0, 0, SRCCOPY);
    if (previous) SelectObject(memory, previous);
    DeleteDC(memory);
    EndPaint(page, &paint);
    return 0;
}

LRESULT colorPageControl(HWND, UINT, WPARAM first, LPARAM) {
    HDC dc = reinterpret_cast<HDC>(first);
    SetTextColor(dc, PAGE_TEXT_COLOR);
    SetBkColor(dc, PAGE_BACK_COLOR);
    return reinterpret_cast<LRESULT>(setup.pageBrush);
}
