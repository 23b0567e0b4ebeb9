// The shortcut page and the Start Menu browser.
// The page itself lands with its own change; until then its opener opens nothing.
#include <windows.h>

#include "shell/handlers.h"

INT_PTR showShortcutPage(HWND) { return 0; }
LRESULT initShortcutPage(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT onShortcutButton(HWND, WORD, WORD, LPARAM) { return 0; }
LRESULT onShortcutBrowse(HWND, WORD, WORD, LPARAM) { return 0; }
LRESULT initStartMenuBrowser(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT onStartMenuBrowserButton(HWND, WORD, WORD, LPARAM) { return 0; }
