// The destination page's proposal of an earlier installation. Windows side.
#pragma once
#include <windows.h>

// When the uninstall entry names a directory that still exists, browsePath and
// folderName become its two pieces and its drive the selected one, with its
// free space. Otherwise nothing changes and the page proposes its default.
void proposeEarlierInstallation();
// The same with the "Progdir" of any key: HKEY_LOCAL_MACHINE and the product's
// uninstall key above.
void proposeInstallationOf(HKEY root, const char *keyPath);
