// The uninstall entry's details, written after its four values. Windows side.
#pragma once
#include <windows.h>

// Opens the uninstall key under the open base key and sets every detail from
// installDir, the size being that of the manifest's files as installed there.
// True when all were set; a value that fails does not stop the ones after it.
bool writeUninstallDetails(HKEY base, const char *installDir);
