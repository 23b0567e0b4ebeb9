// The one rule for "an absolute directory": below a drive root, every
// component a valid folder name, short enough to be made.
#include "state/absolute_dir.h"

#include "state/folder_name.h"
#include "state/lead_bytes.h"

bool isAbsoluteDirectory(const char *path) {
    if (!path || !isAsciiLetter(path[0]) || path[1] != ':' || path[2] != '\\') return false;
    if (characterCount(path) > MAX_FOLDER_PATH_LENGTH) return false;
    // "." and ".." fail as names, so no component climbs back to the root.
    return areValidFolderNames(path + 3);
}
