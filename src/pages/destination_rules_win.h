// The destination verdict as "Next" and the folder browser's "OK" show it.
#pragma once
#include <windows.h>

// The checks of "Next" and "OK" on browsePath, folderName and the selected
// drive, the directory measured as the running family measures it. When one
// fails its warning is shown, owned by owner (the focus goes to owner's
// control nameId where the name or the directory is at fault), and the handler's result
// comes back: 0 where another drive is to be picked, else 1. -1: nothing failed.
int refuseDestination(HWND owner, int nameId);

// A refusal of a page or browser: logged after logPrefix ("... refused: "),
// and shown in a warning owned by owner, after which the focus goes to
// owner's control focusId where one is given (not 0). The silent run has no
// page: it only logs.
void warnRefused(HWND owner, const char *logPrefix, const char *text, int focusId);
inline constexpr char DESTINATION_REFUSED[] = "Destination refused: ";
inline constexpr char SHORTCUT_FOLDER_REFUSED[] = "Start Menu folder refused: ";
