// The drive table and the free space of the selected drive, as the
// destination page and the folder browser read them from the platform.
#pragma once
#include <windows.h>

// Fills driveRoots, driveCount, selectedDrive, browsePath and freeKb.
void buildDriveTable();
// Sets freeKb to the free space of entry index of the drive table.
// A failed query leaves freeKb at 0 and sets driveNotReady.
void updateFreeSpace(int index);
// The same for the root of any directory ("X:\" or "\\server\share\").
void measureFreeSpace(const char *root);
