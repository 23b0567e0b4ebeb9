// The link test: the entry's attribute, then its resolved path against the
// resolved path of the folder it is named in.
#include "state/link_check_win.h"

#include <windows.h>

#include "state/constants.h"
#include "state/file_gone_win.h"
#include "state/link_check.h"
#include "state/lead_bytes.h"
#include "state/system_dlls_win.h"
#include "state/text.h"

// Through the loader's table: the 95 family and the early NT versions lack
// it, and there only the attribute is tested.
static bool canResolvePaths() { return findSystemFunction(SYSTEM_FUNCTION_GetFinalPathNameByHandleA) != nullptr; }

// The path an entry resolves to. Opening with no access reads nothing and is
// refused by no other program's sharing.
static bool resolvedPath(const char *path, char *resolved, DWORD size) {
    HANDLE entry = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE) return false;
    const DWORD length = systemDll::GetFinalPathNameByHandleA(entry, resolved, size, 0);
    CloseHandle(entry);
    return length > 0 && length < size;
}

// Each path is resolved in a frame of its own, so that no frame of the setup
// is as large as a page of stack (SETUP.EXE is built without stack probes).
__attribute__((noinline)) static bool folderResolvesAround(const char *resolved, const char *folder,
                                                           const char *name) {
    char resolvedFolder[COPY_PATH_SIZE];
    return resolvedPath(folder, resolvedFolder, sizeof resolvedFolder) &&
           resolvesInPlace(resolved, resolvedFolder, name);
}

// Whether path resolves to name in the resolved folder it is named in.
__attribute__((noinline)) static bool resolvesAsNamed(const char *path, const char *folder, const char *name) {
    char resolved[COPY_PATH_SIZE];
    return resolvedPath(path, resolved, sizeof resolved) && folderResolvesAround(resolved, folder, name);
}

bool isLinkEntry(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return !isGoneError(GetLastError());
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    if (!canResolvePaths()) return false;
    char folder[COPY_PATH_SIZE];
    if (!copyText(folder, path)) return true;
    char *separator = lastSeparator(folder);
    if (!separator) return true;
    const char *name = path + (separator - folder) + 1;
    separator[separator == folder + 2 && folder[1] == ':' ? 1 : 0] = 0;  // C:\ keeps its "\"
    return !resolvesAsNamed(path, folder, name);
}
