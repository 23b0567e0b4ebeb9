// The full-screen backdrop of the main window.
#pragma once
#include <windows.h>

void buildBackdrop(HWND window);
HFONT createTitleFont();
void blitBackdrop(HDC dc);
