// The destination verdict: the folder name, the directory's form and length,
// the drive's readiness and its free space.
#include "pages/destination_rules.h"

#include "install/manifest_paths.h"
#include "pages/drive_table.h"
#include "state/absolute_dir.h"
#include "state/constants.h"
#include "state/folder_name.h"
#include "state/lead_bytes.h"
#include "state/path_join.h"

static bool startsAtDriveRoot(const char *path) {
    return isAsciiLetter(path[0]) && path[1] == ':' && path[2] == '\\';
}

DestinationVerdict judgeDestination(const char *browsePath, const char *folderName, bool driveNotReady,
                                    uint32_t freeKb, PathMeasure measure, OwnedVerdict owned) {
    if (!folderName || !folderName[0]) return DESTINATION_NO_NAME;
    if (!isValidFolderName(folderName)) return DESTINATION_BAD_NAME;
    char installDir[PATH_SIZE];
    if (!joinByLength(installDir, browsePath, folderName)) return DESTINATION_TOO_LONG;
    if (!startsAtDriveRoot(installDir)) return DESTINATION_NOT_ON_DRIVE;
    // The length first: the one rule for a directory also refuses one too
    // long to be made, and that deserves its own warning.
    if (!installDirFits(installDir, measure)) return DESTINATION_TOO_LONG;
    if (!isAbsoluteDirectory(installDir)) return DESTINATION_BAD_NAME;
    // A folder the uninstaller could never remove is refused whatever the drive.
    if (owned != OWNED_OK) return DESTINATION_NOT_OWNABLE;
    if (driveNotReady) return DESTINATION_NOT_READY;
    if (!hasRoomForInstall(freeKb)) return DESTINATION_NO_SPACE;
    return DESTINATION_OK;
}
