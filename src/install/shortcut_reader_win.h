// Reading a shell link's target, to tell a shortcut of this installation from
// another program's before it is replaced. Windows side.
#pragma once
#include <windows.h>

// The target path of the shell link file linkPath into target (size bytes),
// as the link holds it. COM is initialised and released around the call.
// False, target emptied, when the file is no shell link or names no path.
bool readShortcutTarget(const char *linkPath, char *target, int size);
