// The destination verdict as "Next" and the folder browser's "OK" show it.
#pragma once
#include <windows.h>

// The checks of "Next" and "OK" on browsePath, folderName and the selected
// drive, the directory measured as the running family measures it. When one
// fails its warning is shown, owned by owner (the focus goes to nameControl
// where the name or the directory is at fault), and the handler's result
// comes back: 0 where another drive is to be picked, else 1. -1: nothing failed.
int refuseDestination(HWND owner, HWND nameControl);
