// The folder list shared by both browsers.
// The page itself lands with its own change; until then its opener opens nothing.
#include <windows.h>

#include "shell/handlers.h"

LRESULT onFolderListNotify(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT onStartMenuListNotify(HWND, UINT, WPARAM, LPARAM) { return 0; }
