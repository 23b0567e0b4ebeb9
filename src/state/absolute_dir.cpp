// The one rule for "an absolute directory": below a drive root or a share,
// every component a valid folder name.
#include "state/absolute_dir.h"

#include <cstring>

#include "state/folder_name.h"
#include "state/lead_bytes.h"

static bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The end of the component that starts at at: the next "\" or the end.
static const char *componentEnd(const char *at) {
    while (*at && *at != '\\') at += characterSize(at);
    return at;
}

// Components from at to the end, each a valid folder name; at least one.
static bool validComponents(const char *at) {
    if (!*at) return false;
    static char name[260];
    while (true) {
        const char *end = componentEnd(at);
        size_t length = static_cast<size_t>(end - at);
        if (length == 0 || length >= sizeof name) return false;
        memcpy(name, at, length);
        name[length] = 0;
        if (!isValidFolderName(name)) return false;
        if (!*end) return true;
        at = end + 1;
    }
}

bool isAbsoluteDirectory(const char *path) {
    if (!path) return false;
    if (isDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\') return validComponents(path + 3);
    if (path[0] == '\\' && path[1] == '\\') {
        // \\server\share: the server and the share are names too; \\?\ and
        // \\.\ fail here because "?" and "." are not valid folder names.
        const char *server = path + 2;
        const char *serverEnd = componentEnd(server);
        if (serverEnd == server || !*serverEnd) return false;
        const char *share = serverEnd + 1;
        const char *shareEnd = componentEnd(share);
        if (shareEnd == share || !*shareEnd) return false;
        return validComponents(server) && validComponents(shareEnd + 1);
    }
    return false;
}
