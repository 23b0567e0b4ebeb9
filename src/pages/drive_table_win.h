// The drive table and the free space of the selected drive, as the
// destination page and the folder browser read them from the platform.
#pragma once
#include <windows.h>

// Fills driveRoots, driveCount, selectedDrive, browsePath and freeKb.
void buildDriveTable();
// Sets freeKb to the free space of entry index of the drive table.
// A failed query leaves freeKb at 0 and sets driveNotReady.
void updateFreeSpace(int index);

// The checks of "Next" and "OK" on browsePath, folderName and the selected
// drive. When one fails its warning is shown, owned by owner (the focus goes
// to nameControl where the name is at fault), and the handler's result comes
// back: 0 where another drive is to be picked, else 1. -1: nothing failed.
int refuseDestination(HWND owner, HWND nameControl);
