// The drive table read from the platform: the logical drive strings, the
// proposed base folder and the free space of the selected drive.
#include "pages/drive_table_win.h"

#include <cstring>

#include "pages/drive_table.h"
#include "state/folder_name.h"
#include "state/setup_state.h"
#include "state/text.h"

static const char NO_DIRECTORY_TEXT[] = "You forget to select a directory";
static const char NO_SPACE_TEXT[] =
    "You do not have enough Free disk space on this drive for installation. Change the drive or remove some "
    "other program-s to free more disk space.";

void buildDriveTable() {
    setup.driveCount = 0;
    static char driveStrings[DRIVE_STRINGS_SIZE];
    DWORD length = GetLogicalDriveStringsA(sizeof driveStrings, driveStrings);
    // A result of the buffer's size or more is the size the list would need:
    // the buffer holds nothing usable then (26 letters always fit).
    if (length >= sizeof driveStrings) length = 0;
    upperCaseAscii(setup.sourceDir);
    setup.driveCount = readDriveRoots(driveStrings, length, setup.driveRoots, DRIVE_TABLE_SIZE);
    setup.selectedDrive = chooseDrive(setup.driveRoots, setup.driveCount, setup.sourceDir[0]);
    if (setup.driveCount > 0) {
        const char *root = setup.driveRoots[setup.selectedDrive];
        copyText(setup.browsePath, proposedBase(root));
        // On success the process stays in that folder for the rest of the run.
        if (strcmp(setup.browsePath, root) != 0 && !SetCurrentDirectoryA(setup.browsePath))
            copyText(setup.browsePath, root);
    }
    updateFreeSpace(setup.selectedDrive);
}

void updateFreeSpace(int index) {
    if (index < 0 || index >= setup.driveCount) {
        setup.freeKb = 0;
        setup.driveNotReady = 1;
        return;
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    BOOL measured = GetDiskFreeSpaceA(setup.driveRoots[index], &sectorsPerCluster, &bytesPerSector, &freeClusters,
                                      &totalClusters);
    setup.freeKb = freeKbFromQuery(measured != 0, sectorsPerCluster, bytesPerSector, freeClusters);
    // A drive without its disc: "Next" and "OK" say so rather than blame the space.
    setup.driveNotReady = measured ? 0 : 1;
}

static void warn(HWND owner, const char *text, HWND focus) {
    MessageBoxA(owner, text, "Warning", MB_ICONWARNING);
    if (focus) SetFocus(focus);
}

int refuseDestination(HWND owner, HWND nameControl) {
    switch (judgeDestination(setup.browsePath, setup.folderName, setup.driveNotReady != 0, setup.freeKb)) {
    case DESTINATION_OK: return -1;
    case DESTINATION_NO_NAME: warn(owner, NO_DIRECTORY_TEXT, nameControl); return 1;
    // Nothing is made from a name that would leave the product folder or
    // that the file system refuses, nor from a path too long for the copy.
    case DESTINATION_BAD_NAME: warn(owner, INVALID_NAME_TEXT, nameControl); return 1;
    case DESTINATION_TOO_LONG: warn(owner, PATH_TOO_LONG_TEXT, nameControl); return 1;
    case DESTINATION_NOT_READY: warn(owner, NOT_READY_TEXT, nullptr); return 0;
    case DESTINATION_NO_SPACE:
        // The answer is not used: the page or the browser stays, so that another drive can be picked.
        MessageBoxA(owner, NO_SPACE_TEXT, nullptr, MB_YESNO | MB_ICONERROR);
        return 0;
    }
    return -1;
}
