// A typed directory's shape, root and parents, stepping over double-byte
// characters wherever a "\" is looked for.
#include "pages/typed_directory.h"

#include <cstring>

#include "state/constants.h"
#include "state/folder_name.h"
#include "state/lead_bytes.h"
#include "state/text.h"

static bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static bool isDrivePath(const char *path) { return isDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\'; }

static bool isSharePath(const char *path) { return path[0] == '\\' && path[1] == '\\'; }

// The end of the component that starts at at: the next "\" or the end.
static const char *componentEnd(const char *at) {
    while (*at && *at != '\\') at += characterSize(at);
    return at;
}

// Where the part below the root begins: after X:\ or after \\server\share\;
// null when the path has no such root.
static const char *belowRoot(const char *path) {
    if (isDrivePath(path)) return path + 3;
    if (!isSharePath(path)) return nullptr;
    const char *serverEnd = componentEnd(path + 2);
    if (serverEnd == path + 2 || !*serverEnd) return nullptr;
    const char *share = serverEnd + 1;
    const char *shareEnd = componentEnd(share);
    if (shareEnd == share || !*shareEnd) return nullptr;
    return shareEnd + 1;
}

// The server and the share of \\server\share\... are folder names too (so
// that \\?\ and \\.\ are no shares).
static bool validShareRoot(const char *path) {
    char name[FOLDER_NAME_SIZE];
    const char *at = path + 2;
    for (int part = 0; part < 2; ++part) {
        const char *end = componentEnd(at);
        const size_t length = static_cast<size_t>(end - at);
        if (length == 0 || length >= sizeof name) return false;
        memcpy(name, at, length);
        name[length] = 0;
        if (!isValidFolderName(name)) return false;
        at = end + 1;
    }
    return true;
}

TypedShape typedShape(const char *typed) {
    if (!typed) return TYPED_NOT_ABSOLUTE;
    const char *below = belowRoot(typed);
    if (below && !*below && isDrivePath(typed)) return TYPED_DRIVE_ROOT;
    // A root with nothing below it is no directory to install into.
    if (!below || !*below) return TYPED_NOT_ABSOLUTE;
    // The setup installs below a drive root only: a share is told apart, so
    // that its warning says so rather than blame a name.
    if (!isDrivePath(typed)) return validShareRoot(typed) ? TYPED_ON_SHARE : TYPED_BAD_NAME;
    // Names only: a path too long for a folder is the length rule's to refuse,
    // with its own warning, once the page knows what it makes there.
    if (!isValidFolderPath(typed)) return TYPED_BAD_NAME;
    const char *last = lastSeparator(typed);
    if (last && textLength(last + 1) >= static_cast<size_t>(FOLDER_NAME_SIZE)) return TYPED_NAME_TOO_LONG;
    return TYPED_ON_DRIVE;
}

void readSlashesAsSeparators(char *path) {
    if (!path) return;
    for (char *at = path; *at; at += characterSize(at))
        if (*at == '/') *at = '\\';
}

void dropClosingSeparator(char *path) {
    if (!path || !endsWithSeparator(path)) return;
    const char *below = belowRoot(path);
    const size_t length = strlen(path);
    if (below && static_cast<size_t>(below - path) < length) path[length - 1] = 0;
}

TypedShape readTypedShape(char *typed) {
    readSlashesAsSeparators(typed);
    dropClosingSeparator(typed);
    return typedShape(typed);
}

bool directoryRoot(const char *dir, char *root, size_t size) {
    if (!root || size == 0) return false;
    root[0] = 0;
    const char *below = dir ? belowRoot(dir) : nullptr;
    if (!below) return false;
    const size_t length = static_cast<size_t>(below - dir);
    if (length >= size) return false;
    memcpy(root, dir, length);
    root[length] = 0;
    return true;
}

int parentFolderEnds(const char *dir, size_t *ends, int capacity) {
    const char *at = dir ? belowRoot(dir) : nullptr;
    if (!at || !ends) return 0;
    int count = 0;
    while (*at && count < capacity) {
        const char *end = componentEnd(at);
        if (!*end) break;  // the directory itself, not a parent
        ends[count++] = static_cast<size_t>(end - dir);
        at = end + 1;
    }
    return count;
}
