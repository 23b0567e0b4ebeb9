// The sample product's uninstaller. Started from the installation, it asks
// once, then hands the removal to a copy of itself in the temporary directory,
// which waits for the first to end so that this file, too, can be deleted.
#include <windows.h>

#include <cstdint>

#include "install/uninstall_plan.h"
#include "state/constants.h"
#include "state/lead_bytes.h"
#include "state/path_join.h"
#include "state/system_dlls_win.h"
#include "state/text.h"

namespace {

struct Installation {
    char installDir[PATH_SIZE];
    char shortcutDir[PATH_SIZE];
};

char uninstallKey[200];
char appPathKey[200];
char report[MESSAGE_TEXT_SIZE];
char stepPath[COPY_PATH_SIZE];

// A REG_SZ value, always terminated; false when missing or too long.
bool readText(HKEY key, const char *name, char *dest, DWORD size) {
    DWORD type = 0;
    DWORD got = size - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(dest), &got) != ERROR_SUCCESS ||
        type != REG_SZ) {
        dest[0] = 0;
        return false;
    }
    dest[got < size ? got : size - 1] = 0;
    return true;
}

// The installation the setup registered: "Progdir" must name a directory the
// removal may touch; a missing "Scdir" only leaves the shortcuts alone.
bool findInstallation(Installation &found) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool haveDir = readText(key, "Progdir", found.installDir, sizeof found.installDir);
    readText(key, "Scdir", found.shortcutDir, sizeof found.shortcutDir);
    RegCloseKey(key);
    return haveDir && isRemovableInstallDir(found.installDir);
}

bool gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Files copied from a CD keep its read-only attribute, which refuses the
// deletion; the installation placed them, so the attribute goes first. A file
// this process cannot delete now, its own, goes at the next restart.
bool removeFile(const char *path, bool ownFile) {
    if (DeleteFileA(path) || gone(GetLastError())) return true;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY) && DeleteFileA(path))
        return true;
    return ownFile && systemDll::MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// True when the folder holds nothing but the uninstaller's own file.
bool onlyOwnFileIn(const char *folder) {
    char pattern[COPY_PATH_SIZE];
    if (!joinDirect(pattern, folder, "\\*")) return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool onlyOwn = true;
    do {
        const char *name = found.cFileName;
        const bool dots = lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0;
        if (!dots && lstrcmpiA(name, UNINSTALLER_NAME + 1) != 0) onlyOwn = false;
    } while (onlyOwn && FindNextFileA(search, &found));
    FindClose(search);
    return onlyOwn;
}

void removeFolder(const char *path, bool holdsOwnFile) {
    if (RemoveDirectoryA(path) || gone(GetLastError())) return;
    const DWORD error = GetLastError();
    // The pending deletions run in their order: the own file first, then its folder.
    if (holdsOwnFile && onlyOwnFileIn(path) && systemDll::MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return;
    char line[COPY_PATH_SIZE + sizeof KEPT_FOLDER_NOTE];
    copyText(line, path);
    if (error == ERROR_DIR_NOT_EMPTY) appendText(line, KEPT_FOLDER_NOTE);
    addNotRemoved(report, sizeof report, line);
}

void removeKey(const char *path) {
    const LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) return;
    char line[sizeof uninstallKey + 24] = "HKEY_LOCAL_MACHINE\\";
    appendText(line, path);
    addNotRemoved(report, sizeof report, line);
}

// Everything the installation made. selfInPlace: this process runs from the
// installation, so its own file and the directory wait for the next restart.
bool removeInstallation(const Installation &installation, bool selfInPlace) {
    startRemovalReport(report, sizeof report);
    for (int step = 0; step < REMOVAL_STEPS; ++step) {
        RemovalKind kind;
        if (!removalStep(stepPath, sizeof stepPath, kind, step, installation.installDir, installation.shortcutDir))
            continue;
        const bool installDirStep = step == FIRST_SHORTCUT_STEP - 1;
        if (kind == REMOVE_FOLDER) {
            removeFolder(stepPath, selfInPlace && installDirStep);
        } else if (!removeFile(stepPath, selfInPlace && isOwnFileStep(step))) {
            addNotRemoved(report, sizeof report, stepPath);
        }
    }
    removeKey(uninstallKey);
    removeKey(appPathKey);
    return lstrcmpA(report, REMOVED_TEXT) == 0;
}

// Copies this program into the temporary directory and starts the copy with
// an inherited handle on this process, which it waits on.
bool startTemporaryCopy(bool quiet) {
    static char self[PATH_SIZE], tempDir[PATH_SIZE], copyPath[PATH_SIZE], command[PATH_SIZE + 40];
    const DWORD selfLength = GetModuleFileNameA(nullptr, self, sizeof self);
    const DWORD tempLength = GetTempPathA(sizeof tempDir, tempDir);
    if (selfLength == 0 || selfLength >= sizeof self || tempLength == 0 || tempLength >= sizeof tempDir) return false;
    if (!buildTempCopyPath(copyPath, sizeof copyPath, tempDir, GetCurrentProcessId())) return false;
    if (!CopyFileA(self, copyPath, FALSE)) return false;
    HANDLE first = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &first, SYNCHRONIZE, TRUE, 0) &&
        buildFinishCommand(command, sizeof command, copyPath,
                           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first)), quiet)) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        // The copy works in the temporary directory: a current directory in
        // the installation would keep that directory from being removed.
        if (CreateProcessA(copyPath, command, nullptr, nullptr, TRUE, 0, nullptr, tempDir, &startup, &started)) {
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
            return true;
        }
    }
    if (first) CloseHandle(first);
    DeleteFileA(copyPath);
    return false;
}

// The temporary copy: it waits for the first process, removes, and leaves its
// own file to the next restart.
void finishRemoval(const UninstallOptions &options) {
    HANDLE first = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(options.waitFor));
    WaitForSingleObject(first, 60000);
    CloseHandle(first);
    Installation installation = {};
    bool clean = false;
    if (findInstallation(installation)) {
        clean = removeInstallation(installation, false);
        if (!options.quiet)
            MessageBoxA(nullptr, report, REMOVE_CAPTION, MB_OK | (clean ? MB_ICONINFORMATION : MB_ICONWARNING));
    }
    static char self[PATH_SIZE];
    const DWORD selfLength = GetModuleFileNameA(nullptr, self, sizeof self);
    if (selfLength > 0 && selfLength < sizeof self) systemDll::MoveFileExA(self, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    loadLeadBytes();
    joinByLastChar(uninstallKey, REGISTRY_BASE_PATH, UNINSTALL_SUBKEY);
    joinByLastChar(appPathKey, APP_PATHS_KEY, APP_PATH_SUBKEY);
    UninstallOptions options;
    parseUninstallCommand(commandLine, options);
    // Like the setup, the uninstaller ends with exit code 0 in every case.
    if (options.finishing) {
        finishRemoval(options);
        return 0;
    }

    static Installation installation;
    if (!findInstallation(installation)) {
        if (!options.quiet) MessageBoxA(nullptr, NOT_INSTALLED_TEXT, REMOVE_CAPTION, MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (!options.quiet &&
        MessageBoxA(nullptr, REMOVE_QUESTION, REMOVE_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    if (startTemporaryCopy(options.quiet)) return 0;
    // Without a copy the removal runs here.
    const bool clean = removeInstallation(installation, true);
    if (!options.quiet)
        MessageBoxA(nullptr, report, REMOVE_CAPTION, MB_OK | (clean ? MB_ICONINFORMATION : MB_ICONWARNING));
    return 0;
}
