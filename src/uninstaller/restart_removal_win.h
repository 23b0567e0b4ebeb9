// What waits for the next restart: MoveFileExA's delayed deletion on the NT
// family, WININIT.INI's [rename] section on the 95 family. Windows side.
#pragma once
#include <windows.h>

// Leaves a file or an empty folder to the next restart; on the 95 family the
// line is queued until writeWininit.
bool removeAtRestart(const char *path);
// Writes the queued lines at the top of WININIT.INI's [rename] section (the
// section is made when missing); true when nothing is queued.
bool writeWininit();
