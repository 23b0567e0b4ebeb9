// A folder made new in the temporary directory.
#include "state/temp_folder_win.h"

#include <windows.h>

#include "state/text.h"

bool makeFreshTempFolder(char *dest, size_t size, const char *prefix) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    char tempDir[MAX_PATH + 1] = {};
    const DWORD tempLength = GetTempPathA(sizeof tempDir, tempDir);
    if (tempLength == 0 || tempLength >= sizeof tempDir) return false;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        if (!formatTextTo(dest, size, "%s%s%lu.%u", tempDir, prefix, GetCurrentProcessId(), attempt)) break;
        if (CreateDirectoryA(dest, nullptr)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    dest[0] = 0;
    return false;
}
