// The uninstall entry's details, written after its four values. Windows side.
#pragma once
#include <windows.h>

// Opens the uninstall key under the open base key and sets every detail from
// installDir, the size being that of the manifest's files as installed there.
// True when all were set; a value that fails does not stop the ones after it.
bool writeUninstallDetails(HKEY base, const char *installDir);
// Merges the folders, links and placed files of the run journal into the
// uninstall entry's record of paths (install/run_journal.h) and flushes it.
// False when the entry is missing or the record could not take everything.
bool writeInstallRecord();
