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

// How placeShortcut ended.
enum ShortcutPlacement {
    SHORTCUT_PLACED,
    SHORTCUT_REFUSED,  // a link, a junction or a file that resolves elsewhere stands at the link's name
    SHORTCUT_FAILED,   // it could not be written or renamed; nothing stands at a spare name
};

// Writes shortcut `link` of the shortcut table into folder as the copy step
// places a row: never through what stands at the link's name (a link there
// is left as it is and refused), written whole under a spare name of the
// folder ("~qsRRNNNNNN.tmp", RR the row it starts) that nothing stood at, then
// renamed into place, replacing a file of that name (the NT family in one
// step, the 95 family, which has no replacing rename, deletes it first).
ShortcutPlacement placeShortcut(int link, const char *folder, const char *targetPath);
