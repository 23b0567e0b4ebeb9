// The copy page and the copy step: one manifest row per timer tick.
// The page itself lands with its own change; until then its opener opens nothing.
#include <windows.h>

#include "shell/handlers.h"

INT_PTR showCopyPage(HWND) { return 0; }
LRESULT initCopyPage(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT onCopyCancel(HWND, WORD, WORD, LPARAM) { return 1; }
void copyNextFile() {}
