// Removing the installation by its record, in an order that a removal ended
// at any instant can be run again from the entry and finishes.
#include "uninstaller/removal_win.h"

#include "install/file_removal_win.h"
#include "state/link_check_win.h"
#include "install/registration.h"
#include "state/file_gone_win.h"
#include "state/file_kind_win.h"
#include "state/path_join.h"
#include "state/registry_text_win.h"
#include "state/system_dlls_win.h"
#include "state/text.h"
#include "uninstaller/record_win.h"
#include "uninstaller/restart_removal_win.h"
#include "uninstaller/targets_win.h"
#include "uninstaller/uninstall_plan.h"

namespace {

void notRemoved(const char *path, const char *note = "") { addNotRemoved(run.report, sizeof run.report, path, note); }

// Files copied from a CD keep its read-only attribute, which refuses the
// deletion; the removal checked that the file is the one placed.
bool removeFile(const char *path) {
    if (DeleteFileA(path) || isGoneError(GetLastError())) return true;
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY) && DeleteFileA(path);
}

// Whether folder holds an entry besides "." and ".." that standsOut picks
// (given slot); a folder that cannot be listed counts as holding one.
bool holdsEntry(const char *folder, bool (*standsOut)(const char *name, int slot), int slot) {
    char pattern[COPY_PATH_SIZE];
    if (!joinDirect(pattern, folder, "\\*")) return true;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool held = false;
    do {
        const char *name = found.cFileName;
        const bool dots = lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0;
        if (!dots && standsOut(name, slot)) held = true;
    } while (!held && FindNextFileA(search, &found));
    FindClose(search);
    return held;
}

bool isNotOwnFile(const char *name, int) { return lstrcmpiA(name, UNINSTALLER_NAME + 1) != 0; }
// Slot -2 (a folder above the installation, or the shortcut folder): no name there is a product file.
bool isForeignName(const char *name, int slot) { return slot == -2 || !isProductName(name, slot); }

// Removes a folder the setup made when it is empty; false when it stays. In
// place, the folder that holds only the running uninstaller goes at the
// restart, after that file.
bool removeFolder(const char *path, int slot, bool holdsOwnFile) {
    if (RemoveDirectoryA(path) || isGoneError(GetLastError())) return true;
    if (holdsOwnFile && !holdsEntry(path, isNotOwnFile, 0) && removeAtRestart(path)) return true;
    notRemoved(path, holdsEntry(path, isForeignName, slot) ? KEPT_FOLDER_NOTE : KEPT_PARTS_NOTE);
    return false;
}

// Removes a key below HKEY_LOCAL_MACHINE; one that stays is named and fails the removal.
void removeKey(const char *path) {
    const LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) return;
    char line[sizeof UNINSTALL_KEY_PATH + 24] = "HKEY_LOCAL_MACHINE\\";
    appendText(line, path);
    notRemoved(line);
    run.failed = true;
}

// The application path is the product's only while it names this installation.
void removeAppPath(const char *installDir) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, APP_PATH_KEY_PATH, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    static char path[PATH_SIZE];
    const bool ours = !readRegistryText(key, "Path", path) || sameFolder(path, installDir);
    RegCloseKey(key);
    if (ours) removeKey(APP_PATH_KEY_PATH);
}

// The folder slot of a recorded folder for the notes of one that stays: -1
// the installation directory, 0 and 1 its subfolders, -2 any other.
int slotOf(const char *path, const char *installDir) {
    if (sameFolder(path, installDir)) return -1;
    char folder[COPY_PATH_SIZE];
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot)
        if (manifestSubfolderPath(folder, sizeof folder, installDir, slot) && sameFolder(path, folder)) return slot;
    return -2;
}

// The installation directory or a folder above it: those wait for the
// entries and the uninstaller's own file.
bool inInstallChain(const char *path, const char *installDir) {
    return sameFolder(path, installDir) || liesBelow(installDir, path);
}

// Every target but the uninstaller's own file, each file measured again
// through the handle it is deleted with.
void removeFilesAndLinks() {
    for (int i = 0; i < targetCount; ++i) {
        const Target &target = targets[i];
        if (target.ownFile) continue;
        if (target.link) {
            if (!removeFile(target.path)) {
                notRemoved(target.path);
                run.failed = true;
            }
            continue;
        }
        switch (removeMeasuredFile(target.path, target.wanted.size, target.wanted.crc32, run.ninetyFive)) {
        case FILE_REMOVED: break;
        case FILE_CHANGED:
            notRemoved(target.path, CHANGED_NOTE);
            run.recordedPartsStay = true;
            break;
        case FILE_NOT_REMOVED:
            // Taken by another program after the look: it stays, and so does the entry.
            notRemoved(target.path);
            run.failed = true;
            break;
        }
    }
}

// The recorded folders deepest first, outside the installation chain: each
// must pass the rule the installation directory passed, and goes only empty.
void removeOtherFolders(const int *order, int folders) {
    const char *installDir = run.installation.installDir;
    for (int at = 0; at < folders; ++at) {
        const char *path = run.record.entries[order[at]].path;
        if (inInstallChain(path, installDir)) continue;
        if (!provable(path)) {
            if (isFolder(path)) notRemoved(path, REFUSED_PART_NOTE);
            continue;
        }
        if (!isFolder(path) || isLinkEntry(path)) continue;  // gone, or named already and never entered
        removeFolder(path, slotOf(path, installDir), false);
    }
}

// The uninstaller's own file: at once from the copy, at the restart in
// place. True when it waits for the restart.
bool removeOwnFile(Mode mode) {
    bool pending = false;
    for (int i = 0; i < targetCount; ++i) {
        if (!targets[i].ownFile) continue;
        if (mode == IN_PLACE ? removeAtRestart(targets[i].path) : removeFile(targets[i].path)) {
            pending = mode == IN_PLACE;
        } else {
            notRemoved(targets[i].path);
            run.failed = true;
        }
    }
    return pending;
}

// The installation directory and the recorded folders above it, deepest
// first; with the own file pending they wait for the restart.
void removeInstallChain(const int *order, int folders, bool ownPending) {
    const char *installDir = run.installation.installDir;
    bool chainKept = false;
    for (int at = 0; at < folders; ++at) {
        const char *path = run.record.entries[order[at]].path;
        if (!inInstallChain(path, installDir)) continue;
        const bool isInstallDir = sameFolder(path, installDir);
        if (chainKept || !provable(path) || !isFolder(path) || isLinkEntry(path)) continue;
        if (ownPending && !isInstallDir) {
            removeAtRestart(path);
            continue;
        }
        if (!removeFolder(path, isInstallDir ? -1 : -2, ownPending && isInstallDir)) chainKept = true;
    }
}

void writeRestartLines() {
    if (!writeWininit()) notRemoved("WININIT.INI");
}

// Removes what gatherTargets chose, then the recorded folders, then the
// entries, and only then the uninstaller's own file and the installation
// directory with the folders above it: a removal ended at any instant leaves
// an entry whose uninstaller is there, or nothing of the product but that file.
bool removeTargets(Mode mode) {
    run.failed = false;
    if (run.keepEverything) return false;
    removeFilesAndLinks();
    static int order[RECORD_ENTRY_LIMIT];
    const int folders = recordFoldersDeepestFirst(run.record, order, RECORD_ENTRY_LIMIT);
    removeOtherFolders(order, folders);
    if (run.failed || run.recordedPartsStay) {
        writeRestartLines();
        return false;
    }
    removeAppPath(run.installation.installDir);
    // The uninstall entry, with the record, goes before the uninstaller's own file.
    removeKey(UNINSTALL_KEY_PATH);
    if (run.failed) {
        writeRestartLines();
        return false;
    }
    const bool ownPending = removeOwnFile(mode);
    removeInstallChain(order, folders, ownPending);
    writeRestartLines();
    return reportIsClean(run.report);
}

}  // namespace

int removeInstallation(Mode mode, bool quiet) {
    const HRESULT com = systemDll::CoInitialize(nullptr);
    int exitCode = EXIT_REMOVED;
    while (true) {
        gatherTargets(mode);
        if (!filesInUse()) break;
        if (quiet || MessageBoxA(nullptr, run.question, REMOVE_CAPTION, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) {
            exitCode = EXIT_CANCELLED;
            break;
        }
    }
    if (exitCode == EXIT_REMOVED) {
        if (mode == IN_PLACE) {
            // A current directory in the installation would keep its folder.
            static char system[PATH_SIZE];
            const UINT length = GetSystemDirectoryA(system, sizeof system);
            if (length && length < sizeof system) SetCurrentDirectoryA(system);
        }
        const bool clean = removeTargets(mode);
        if (!quiet) show(run.report, clean ? MB_ICONINFORMATION : MB_ICONWARNING);
        exitCode = clean ? EXIT_REMOVED : EXIT_PARTS_LEFT;
    }
    if (SUCCEEDED(com)) systemDll::CoUninitialize();
    return exitCode;
}

int offerToForget(bool quiet) {
    const Installation &installation = run.installation;
    if (!quiet) {
        copyText(run.question, MISSING_TEXT);
        appendText(run.question, installation.installDir);
        appendText(run.question, MISSING_QUESTION);
        if (MessageBoxA(nullptr, run.question, REMOVE_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return EXIT_NOT_INSTALLED;
    }
    startRemovalReport(run.report, sizeof run.report);
    removeAppPath(installation.installDir);
    removeKey(UNINSTALL_KEY_PATH);
    if (!quiet && !reportIsClean(run.report)) show(run.report, MB_ICONWARNING);
    return EXIT_NOT_INSTALLED;
}
