// The folder browser of the destination page.
// The page itself lands with its own change; until then its opener opens nothing.
#include <windows.h>

#include "shell/handlers.h"

LRESULT initFolderBrowser(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT onFolderBrowserButton(HWND, WORD, WORD, LPARAM) { return 0; }
LRESULT onFolderNameEdited(HWND, WORD, WORD, LPARAM) { return 1; }
LRESULT onDriveSelected(HWND, WORD, WORD, LPARAM) { return 0; }
