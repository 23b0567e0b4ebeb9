// The shortcut writer: one ".lnk" file through the platform's shell link object.
// Windows side.
#pragma once
#include <windows.h>

// Writes a shortcut to targetPath as the file linkPath with the description.
// COM is initialised and released around the call. Returns the status of the
// last step reached: the creation, the query for IPersistFile, the conversion
// of the link path (a path of MAX_PATH characters or more does not fit) or Save.
HRESULT writeShortcut(const char *targetPath, const char *linkPath, const char *description);

// The status of a platform call that failed, from its last-error code: that
// code's HRESULT, and E_FAIL when the call left none.
HRESULT failedCallStatus(DWORD lastError);
