// The temporary copy: made, started, recognised, and cleared away after an
// earlier one that was ended.
#include "uninstaller/temporary_copy_win.h"

#include <cstdint>

#include "state/link_check_win.h"
#include "state/constants.h"
#include "state/lead_bytes.h"
#include "state/owned_folder.h"
#include "state/owned_folder_win.h"
#include "state/path_join.h"
#include "state/process_runs_win.h"
#include "state/temp_folder_win.h"
#include "state/text.h"
#include "uninstaller/record_win.h"
#include "uninstaller/restart_removal_win.h"
#include "uninstaller/temporary_copy.h"
#include "uninstaller/uninstaller_win.h"

namespace {

bool tempDirectory(char (&tempDir)[PATH_SIZE]) {
    const DWORD length = GetTempPathA(sizeof tempDir, tempDir);
    return length > 0 && length < sizeof tempDir;
}

// The guard of a copy's folder: a named event that the uninstaller makes
// before it starts the copy and the copy inherits, so that it exists while
// either of them runs; an ended copy's is gone with its last handle.
HANDLE makeCopyGuard(const char *folder) {
    const char *name = lastSeparator(folder);
    char guardName[64];
    if (!name || !buildCopyGuardName(guardName, sizeof guardName, name + 1)) return nullptr;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    return CreateEventA(&inherited, TRUE, FALSE, guardName);
}

bool copyGuardExists(const char *folderName) {
    char guardName[64];
    if (!buildCopyGuardName(guardName, sizeof guardName, folderName)) return true;
    // Asked by making it (the 95 family's kernel has no OpenEventA): one that
    // is made here was not there, and goes again with its only handle.
    HANDLE guard = CreateEventA(nullptr, TRUE, FALSE, guardName);
    if (!guard) return true;  // a name taken by another kind of object, or refused access: it is there
    const bool there = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(guard);
    return there;
}

// The one file an ended copy's folder may hold: its copy's name, a plain
// file. Copies it into copyName; false when the folder holds anything else
// or cannot be listed. An empty folder has copyName "".
bool holdsOnlyItsCopy(const char *folder, uint32_t pid, char (&copyName)[MAX_PATH]) {
    copyName[0] = 0;
    char pattern[COPY_PATH_SIZE];
    if (!joinDirect(pattern, folder, "\\*")) return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool only = true;
    do {
        const char *name = found.cFileName;
        if (lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0) continue;
        const bool plainFile = !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        if (copyName[0] || !plainFile || !isTemporaryCopyName(name, pid)) only = false;
        else copyText(copyName, name);
    } while (only && FindNextFileA(search, &found));
    FindClose(search);
    return only;
}

// One ended copy's folder: its file and the folder go now, or at the restart.
void removeEndedCopy(const char *folder, uint32_t pid) {
    char copyName[MAX_PATH], copyPath[COPY_PATH_SIZE];
    if (!holdsOnlyItsCopy(folder, pid, copyName)) return;
    if (copyName[0]) {
        if (!joinByLastChar(copyPath, folder, copyName) || isLinkEntry(copyPath)) return;
        if (!DeleteFileA(copyPath)) {
            removeAtRestart(copyPath);
            removeAtRestart(folder);
            return;
        }
    }
    if (!RemoveDirectoryA(folder)) removeAtRestart(folder);
}

}  // namespace

bool startTemporaryCopy() {
    static char folder[PATH_SIZE], copyPath[PATH_SIZE], command[PATH_SIZE + 40];
    // Nobody else can have prepared the folder or anything in it.
    if (!makeFreshTempFolder(folder, sizeof folder, TEMP_FOLDER_PREFIX)) return false;
    HANDLE guard = makeCopyGuard(folder);
    if (guard && buildTempCopyPath(copyPath, sizeof copyPath, folder, GetCurrentProcessId()) &&
        CopyFileA(run.selfPath, copyPath, TRUE)) {
        HANDLE first = nullptr;
        if (DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &first, SYNCHRONIZE, TRUE,
                            0) &&
            buildFinishCommand(command, sizeof command, copyPath,
                               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first)), false)) {
            STARTUPINFOA startup = {};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started = {};
            // The copy works in its own folder: a current directory in the
            // installation would keep that directory from being removed.
            if (CreateProcessA(copyPath, command, nullptr, nullptr, TRUE, 0, nullptr, folder, &startup, &started)) {
                CloseHandle(started.hThread);
                CloseHandle(started.hProcess);
                return true;  // the guard's handle goes with this process, the copy's stays
            }
        }
        if (first) CloseHandle(first);
        DeleteFileA(copyPath);
    }
    if (guard) CloseHandle(guard);
    RemoveDirectoryA(folder);
    return false;
}

bool runsAsTemporaryCopy(char *folder, DWORD size) {
    static char tempDir[PATH_SIZE], expected[PATH_SIZE];
    if (!canonicalPath(run.selfPath, folder, size)) return false;
    char *cut = lastSeparator(folder);
    if (!cut || CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, cut + 1, sizeof TEMP_COPY_PREFIX - 1,
                               TEMP_COPY_PREFIX, sizeof TEMP_COPY_PREFIX - 1) != CSTR_EQUAL)
        return false;
    *cut = 0;
    const char *name = lastSeparator(folder);
    if (!name || !tempDirectory(tempDir) || !canonicalPath(tempDir, expected, sizeof expected) ||
        !joinByLastChar(expected, expected, name + 1))
        return false;
    return sameFolder(folder, expected) && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, name + 1,
                                                          sizeof TEMP_FOLDER_PREFIX - 1, TEMP_FOLDER_PREFIX,
                                                          sizeof TEMP_FOLDER_PREFIX - 1) == CSTR_EQUAL;
}

void removeEndedCopies(const char *ownFolder) {
    static char tempDir[PATH_SIZE], pattern[COPY_PATH_SIZE], folder[COPY_PATH_SIZE];
    if (!tempDirectory(tempDir) || !joinByLastChar(pattern, tempDir, TEMP_FOLDER_PREFIX) || !appendText(pattern, "*"))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        uint32_t pid = 0;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            FILE_ATTRIBUTE_DIRECTORY)
            continue;
        if (!temporaryCopyFolderProcess(found.cFileName, &pid) || processRuns(pid) || copyGuardExists(found.cFileName))
            continue;
        if (!joinByLastChar(folder, tempDir, found.cFileName) || (ownFolder && sameFolder(folder, ownFolder)) ||
            isLinkEntry(folder))
            continue;
        removeEndedCopy(folder, pid);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    writeWininit();
}
