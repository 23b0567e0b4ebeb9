// The rule for a folder the product may own: the drive root, the system's
// folders and the folders above them, the StartUp folder and what lies in it.
#include "state/owned_folder.h"

#include <cstring>

#include "state/absolute_dir.h"
#include "state/lead_bytes.h"
#include "state/text.h"

const char *systemFolderKindName(SystemFolderKind kind) {
    static const char *const names[SYSTEM_FOLDER_KINDS] = {
        "Windows", "system", "Program Files", "Common Files", "profile", "all-users data", "StartUp",
    };
    return kind >= 0 && kind < SYSTEM_FOLDER_KINDS ? names[kind] : "";
}

// Compares the first length bytes of a and b, ASCII letters in either case and
// the bytes of a double-byte character as they are.
static bool samePrefix(const char *a, const char *b, size_t length) {
    size_t at = 0;
    while (at < length) {
        const size_t step = characterSize(a + at);
        if (step == 2) {
            if (a[at] != b[at] || a[at + 1] != b[at + 1]) return false;
        } else if (upperCaseLetter(a[at]) != upperCaseLetter(b[at])) {
            return false;
        }
        at += step ? step : 1;
    }
    return true;
}

bool sameFolder(const char *a, const char *b) {
    if (!a || !b) return false;
    const size_t length = strlen(a);
    return length == strlen(b) && samePrefix(a, b, length);
}

bool liesBelow(const char *path, const char *folder) {
    if (!path || !folder) return false;
    const size_t length = strlen(folder);
    // The folder's end must be a character boundary of path, and a separator follows.
    return length > 0 && strlen(path) > length + 1 && characterBoundary(path, length) == length &&
           path[length] == '\\' && samePrefix(path, folder, length);
}

// The folder without its closing "\" (a root keeps it), into dest.
static bool withoutClosingSeparator(char *dest, size_t size, const char *path) {
    if (!copyTextTo(dest, size, path)) return false;
    const size_t length = strlen(dest);
    if (length > 3 && endsWithSeparator(dest)) dest[length - 1] = 0;
    return true;
}

static bool listed(const SystemFolderList &list, const char *path) {
    for (int i = 0; i < list.count; ++i)
        if (sameFolder(list.folders[i].path, path) || sameFolder(list.folders[i].shortPath, path)) return true;
    return false;
}

bool addSystemFolder(SystemFolderList &list, SystemFolderKind kind, const char *path, const char *shortPath) {
    if (list.count < 0 || list.count > MAX_SYSTEM_FOLDERS) list.count = 0;
    if (!path || !*path) return true;
    SystemFolder folder = {};
    folder.kind = kind;
    if (!withoutClosingSeparator(folder.path, sizeof folder.path, path) || !isAbsoluteDirectory(folder.path))
        return true;
    if (!shortPath || !withoutClosingSeparator(folder.shortPath, sizeof folder.shortPath, shortPath) ||
        !isAbsoluteDirectory(folder.shortPath) || sameFolder(folder.shortPath, folder.path))
        folder.shortPath[0] = 0;
    // The same folder under two names (CSIDL_WINDOWS and %SystemRoot%) counts once, as the first kind given.
    if (listed(list, folder.path)) return true;
    if (list.count == MAX_SYSTEM_FOLDERS) return false;
    list.folders[list.count++] = folder;
    return true;
}

static bool isDriveRoot(const char *path) {
    return isAsciiLetter(path[0]) && path[1] == ':' && path[2] == '\\' && path[3] == 0;
}

// How one spelling relates to one system folder's spelling.
static OwnedVerdict relation(const char *spelling, const char *system, SystemFolderKind kind) {
    if (!system[0]) return OWNED_OK;
    if (sameFolder(spelling, system)) return OWNED_SYSTEM_FOLDER;
    if (kind == SYSTEM_STARTUP) return liesBelow(spelling, system) ? OWNED_IN_STARTUP : OWNED_OK;
    return liesBelow(system, spelling) ? OWNED_ABOVE_SYSTEM : OWNED_OK;
}

OwnedJudgement judgeOwnedFolder(const char *const *spellings, int count, const SystemFolderList &list) {
    const OwnedJudgement ok = {OWNED_OK, -1};
    if (!spellings || count <= 0 || !spellings[0] || !spellings[0][0]) return {OWNED_NOT_ON_DRIVE, -1};
    for (int s = 0; s < count; ++s) {
        const char *spelling = spellings[s];
        if (!spelling || !*spelling) continue;
        if (isDriveRoot(spelling)) return {OWNED_DRIVE_ROOT, -1};
        if (!isAbsoluteDirectory(spelling)) return {OWNED_NOT_ON_DRIVE, -1};
    }
    // The folder itself before a folder it holds or lies in, whichever spelling shows it.
    static const OwnedVerdict order[] = {OWNED_SYSTEM_FOLDER, OWNED_IN_STARTUP, OWNED_ABOVE_SYSTEM};
    for (OwnedVerdict wanted : order)
        for (int i = 0; i < list.count && i < MAX_SYSTEM_FOLDERS; ++i)
            for (int s = 0; s < count; ++s) {
                const char *spelling = spellings[s];
                if (!spelling || !*spelling) continue;
                const SystemFolder &system = list.folders[i];
                if (relation(spelling, system.path, system.kind) == wanted ||
                    relation(spelling, system.shortPath, system.kind) == wanted)
                    return {wanted, i};
            }
    return ok;
}
