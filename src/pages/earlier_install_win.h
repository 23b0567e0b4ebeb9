// The destination page's proposal of an earlier installation, and the drive
// of a directory the page takes from elsewhere than the browser. Windows side.
#pragma once
#include <windows.h>

// When the uninstall entry names a directory that still exists, browsePath and
// folderName become its two pieces and its drive the selected one, with its
// free space, and earlierDir keeps it. Otherwise nothing changes and the page
// proposes its default.
void proposeEarlierInstallation();
// The same with the "Progdir" of any key: HKEY_LOCAL_MACHINE and the product's
// uninstall key above.
void proposeInstallationOf(HKEY root, const char *keyPath);

// Measures the free space of the drive that holds dir into freeKb and
// driveNotReady; a drive letter also becomes selectedDrive. A share has no
// entry in the drive table: its own root is measured. False, nothing
// changed, when dir has no root or its drive letter is not in the table.
bool selectDriveOf(const char *dir);

// Whether an earlier installation still exists in another directory than
// dir: earlierDir names it and it is a directory.
bool earlierInstallationElsewhere(const char *dir);
