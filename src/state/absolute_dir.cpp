// The one rule for "an absolute directory": below a drive root, every
// component a valid folder name, short enough to be made.
#include "state/absolute_dir.h"

#include "state/folder_name.h"
#include "state/lead_bytes.h"

bool isAbsoluteDirectory(const char *path) {
    if (!path || !isAsciiLetter(path[0]) || path[1] != ':' || path[2] != '\\') return false;
    if (characterCount(path) > MAX_FOLDER_PATH_LENGTH) return false;
    const char *at = path + 3;
    // Each piece up to the next separator (never a trail byte) is a name;
    // "." and ".." fail there, so no component climbs back to the root.
    while (true) {
        const char *end = at;
        while (*end && *end != '\\') end += characterSize(end);
        if (!isValidFolderNameIn(at, static_cast<size_t>(end - at))) return false;
        if (!*end) return true;
        at = end + 1;
    }
}
