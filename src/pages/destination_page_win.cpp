// The destination page: the proposed directory, Browse, Next and Cancel.
// The page itself lands with its own change; until then its opener opens nothing.
#include <windows.h>

#include "shell/handlers.h"

INT_PTR showDestinationPage(HWND) { return 0; }
LRESULT initDestinationPage(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT onDestinationButton(HWND, WORD, WORD, LPARAM) { return 0; }
LRESULT onDestinationBrowse(HWND, WORD, WORD, LPARAM) { return 0; }
