// The files in use at the rows' places.
#include "install/files_in_use_win.h"

#include <windows.h>

#include "install/manifest.h"
#include "state/file_gone_win.h"
#include "state/link_check_win.h"
#include "state/setup_log.h"
#include "state/text.h"
#include "state/windows_family.h"

// Whether the file could be replaced now: opened for deletion (and writing,
// which a running program's image refuses) with no sharing, then closed
// again. A read-only file refuses writing by itself: reading without sharing
// tells whether another program holds it. The 95 family has no delete access.
static bool freeToReplace(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    if (isLinkEntry(path)) return true;
    const DWORD access = attributes & FILE_ATTRIBUTE_READONLY  ? GENERIC_READ
                         : isWindows95Family(GetVersion()) ? GENERIC_READ | GENERIC_WRITE
                                                             : DELETE | GENERIC_WRITE;
    HANDLE file = CreateFileA(path, access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (isGoneError(error)) return true;
        logEvent("In use: %s (system error %lu)", path, static_cast<unsigned long>(error));
        return false;
    }
    CloseHandle(file);
    return true;
}

bool listFilesInUse(const char *dir, char *dest, size_t size) {
    copyTextTo(dest, size, FILES_IN_USE_TEXT);
    bool any = false;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        char path[COPY_PATH_SIZE];
        if (!manifestDestinationPath(path, sizeof path, dir, row) || freeToReplace(path)) continue;
        listUnremovedFile(dest, size, path);
        any = true;
    }
    return any;
}
