// The drive table read from the platform: the logical drive strings, the
// proposed base folder and the free space of the selected drive.
#include "pages/drive_table_win.h"

#include <cstring>

#include "pages/drive_table.h"
#include "state/lead_bytes.h"
#include "state/setup_state.h"
#include "state/text.h"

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
    measureFreeSpace(setup.driveRoots[index]);
}

void measureFreeSpace(const char *root) {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    BOOL measured = GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters);
    setup.freeKb = freeKbFromQuery(measured != 0, sectorsPerCluster, bytesPerSector, freeClusters);
    // A drive without its disc: "Next" and "OK" say so rather than blame the space.
    setup.driveNotReady = measured ? 0 : 1;
}
