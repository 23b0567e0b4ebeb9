// The full-screen backdrop of the main window.
#pragma once
#include <windows.h>

void buildBackdrop(HWND window);
HFONT createTitleFont();
// Paints bitmap at the window's top-left corner, width by height, through
// palette where there is one; the backdrop takes its title at its first paint.
void paintBitmap(HWND window, HBITMAP bitmap, int width, int height, HPALETTE palette);
