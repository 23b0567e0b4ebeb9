// A folder made new in the temporary directory.
#include "state/temp_folder_win.h"

#include <windows.h>

#include "state/text.h"

// Candidate names are built from the process id and a counter, and CreateDirectoryA itself tells
// whether one is free, so no separate check can be outdated by the time the folder is made.
static_assert(TEMP_DIRECTORY_SIZE == MAX_PATH + 1, "a path of MAX_PATH characters and its terminator");

bool readTempDirectory(char (&dir)[TEMP_DIRECTORY_SIZE]) {
    const DWORD length = GetTempPathA(sizeof dir, dir);
    // GetTempPathA answers 0 on failure and the size it needs when the buffer is too small, so 260
    // still passes.
    if (length > 0 && length < sizeof dir) return true;
    dir[0] = 0;
    return false;
}

bool makeFreshTempFolder(char *dest, size_t size, const char *prefix) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    char tempDir[TEMP_DIRECTORY_SIZE];
    if (!readTempDirectory(tempDir)) return false;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        if (!formatTextTo(dest, size, "%s%s%lu.%u", tempDir, prefix, GetCurrentProcessId(), attempt)) break;
        if (CreateDirectoryA(dest, nullptr)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    dest[0] = 0;
    return false;
}
