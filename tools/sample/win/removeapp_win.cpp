// The sample product's uninstaller. It works only on an installation it can
// prove, removes only what the setup placed and made, all of it or nothing.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>

#include "install/crc32.h"
#include "install/file_removal_win.h"
#include "install/registration_details.h"
#include "install/run_journal.h"
#include "product/uninstall_plan.h"
#include "product/wininit_lines.h"
#include "state/absolute_dir.h"
#include "state/constants.h"
#include "state/file_gone_win.h"
#include "state/lead_bytes.h"
#include "state/link_check_win.h"
#include "state/owned_folder_win.h"
#include "state/path_join.h"
#include "state/registry_text_win.h"
#include "state/system_dlls_win.h"
#include "state/text.h"

namespace {

struct Installation {
    char installDir[PATH_SIZE];
    char shortcutDir[PATH_SIZE];  // empty when the entry names none that can be proved
    char refusedShortcutDir[PATH_SIZE];  // what it named instead, kept and named
};

// The entry's record of what the installation made (install/run_journal.h):
// its folders, links with their targets and placed files with their bytes.
// Only what it names is removed; without a whole record nothing is, and the
// entry stays.
InstallRecord record;
bool recordKnown;

// Where the removal runs: in place, from the installation itself (its own
// file waits for the restart), or from the temporary copy.
enum Mode { IN_PLACE, FROM_COPY };

const char *const uninstallKey = UNINSTALL_KEY_PATH;
const char *const appPathKey = APP_PATH_KEY_PATH;
char report[MESSAGE_TEXT_SIZE];
char question[MESSAGE_TEXT_SIZE];
char stepPath[COPY_PATH_SIZE];
char selfPath[PATH_SIZE];
bool ninetyFive;  // the 95 family: no MoveFileExA, no DELETE access

// The files the removal will delete, gathered and tried before any goes.
constexpr int MAX_TARGETS = MANIFEST_ROWS + SHORTCUT_COUNT + 64;
char targets[MAX_TARGETS][COPY_PATH_SIZE];
int targetCount;
bool ownFileTarget[MAX_TARGETS];
bool linkTarget_[MAX_TARGETS];       // a shell link of the record: removed as it is
PlacedBytes wantedBytes[MAX_TARGETS];  // a file: the bytes it must still hold when it goes

// Something the record names stays (a changed file, a link, a removal that
// failed, a record that cannot be read): the entry, the application path and
// the uninstaller stay with it, so that the removal can be run again.
bool recordedPartsStay;

// Lines for WININIT.INI's [rename] section on the 95 family, written once.
char restartLines[8192];

// A removal that failed (not a part kept on purpose): while one did, the
// uninstall entry and the uninstaller stay, so that the removal can be run again.
bool failed;

// The platform's full path of path, without a closing "\" below a root.
bool canonical(const char *path, char *dest, DWORD size) {
    char *name = nullptr;
    const DWORD length = GetFullPathNameA(path, size, dest, &name);
    if (length == 0 || length >= size) {
        dest[0] = 0;
        return false;
    }
    if (length > 3 && endsWithSeparator(dest)) dest[length - 1] = 0;
    return true;
}

// The short form of an existing folder ("C:\PROGRA~1"), canonical as well.
bool shortForm(const char *path, char *dest, DWORD size) {
    static char text[PATH_SIZE];
    const DWORD length = GetShortPathNameA(path, text, sizeof text);
    return length && length < sizeof text && canonical(text, dest, size);
}

// A folder read from the registry that this uninstaller may work in: by the
// setup's own rule, in its canonical and its short spelling.
bool provable(const char *registered) {
    static FolderSpellings spellings;
    return spellFolder(registered, spellings) &&
           isProvableInstallDir(registered, spellings.canonical, spellings.shortForm, systemFolders());
}

enum Found { FOUND, NOT_FOUND, REFUSED };

// The installation the setup registered. "Progdir" must be provable; a
// "Scdir" that is not only leaves the links alone.
Found findInstallation(Installation &found) {
    found = Installation{};
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return NOT_FOUND;
    const bool haveDir = readRegistryText(key, "Progdir", found.installDir);
    readRegistryText(key, "Scdir", found.shortcutDir);
    static uint8_t bytes[RECORD_BYTE_LIMIT];
    DWORD type = 0, size = sizeof bytes;
    recordKnown = RegQueryValueExA(key, RECORD_VALUE, nullptr, &type, bytes, &size) == ERROR_SUCCESS &&
                  type == REG_BINARY && decodeInstallRecord(bytes, size, record);
    if (!recordKnown) record.count = 0;
    RegCloseKey(key);
    if (!haveDir) return NOT_FOUND;
    if (!provable(found.installDir)) return REFUSED;
    if (found.shortcutDir[0] && !provable(found.shortcutDir)) {
        copyText(found.refusedShortcutDir, found.shortcutDir);
        found.shortcutDir[0] = 0;
    }
    return FOUND;
}

bool isFolder(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The size and CRC-32 of a file. A file another program holds without
// sharing cannot be read: it is the one the removal will wait for.
enum Measured { MEASURED, HELD, UNREADABLE };
Measured measureFile(const char *path, PlacedBytes &measured) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION ? HELD : UNREADABLE;
    static uint8_t buffer[65536];
    uint32_t crc = CRC32_START, size = 0;
    DWORD got = 0;
    bool read = true;
    while ((read = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) {
        crc = crc32Update(crc, buffer, got);
        size += got;
    }
    CloseHandle(file);
    measured = {size, crc};
    return read ? MEASURED : UNREADABLE;
}

bool samePlacedBytes(const PlacedBytes &a, const PlacedBytes &b) { return a.size == b.size && a.crc32 == b.crc32; }

// The one place that reads a shell link: its target through IShellLinkA.
bool linkTarget(const char *linkPath, char *target, int size) {
    target[0] = 0;
    WCHAR wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH)) return false;
    IShellLinkA *link = nullptr;
    if (FAILED(systemDll::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void **>(&link))))
        return false;
    IPersistFile *file = nullptr;
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)));
    read = read && SUCCEEDED(file->Load(wide, STGM_READ)) &&
           SUCCEEDED(link->GetPath(target, size, nullptr, SLGP_RAWPATH)) && target[0];
    if (file) file->Release();
    link->Release();
    return read;
}

void addTarget(const char *path, bool ownFile, bool link = false, PlacedBytes wanted = {}) {
    if (targetCount < MAX_TARGETS && copyTextTo(targets[targetCount], COPY_PATH_SIZE, path)) {
        ownFileTarget[targetCount] = ownFile;
        linkTarget_[targetCount] = link;
        wantedBytes[targetCount] = wanted;
        ++targetCount;
    } else {
        addNotRemoved(report, sizeof report, path);
        recordedPartsStay = true;
    }
}

// A folder of the record that lies in or is one of the installation's linked folders.
bool insideLinkedFolder(const char *path, const char *installDir, const bool *folderLinked) {
    char folder[COPY_PATH_SIZE];
    for (int slot = -1; slot < SUBFOLDER_COUNT; ++slot) {
        if (!folderLinked[slot + 1]) continue;
        const bool named = slot < 0 ? copyText(folder, installDir)
                                    : manifestSubfolderPath(folder, sizeof folder, installDir, slot);
        if (named && (sameFolder(path, folder) || liesBelow(path, folder))) return true;
    }
    return false;
}

// Decides what goes: every recorded file that still is the one placed and
// every recorded link that still points where it was written to point. What
// stays is named in the report.
void gatherTargets(const Installation &installation, Mode mode) {
    targetCount = 0;
    recordedPartsStay = !recordKnown;
    startRemovalReport(report, sizeof report);
    char folder[COPY_PATH_SIZE];
    bool folderLinked[SUBFOLDER_COUNT + 1] = {};
    for (int slot = -1; slot < SUBFOLDER_COUNT; ++slot) {
        const bool named = slot < 0 ? copyText(folder, installation.installDir)
                                    : manifestSubfolderPath(folder, sizeof folder, installation.installDir, slot);
        if (named && isLinkEntry(folder)) {
            folderLinked[slot + 1] = true;
            addNotRemoved(report, sizeof report, folder, LINK_NOTE);
            recordedPartsStay = true;  // what lies behind it is unknown
        }
    }
    if (installation.refusedShortcutDir[0])
        addNotRemoved(report, sizeof report, installation.refusedShortcutDir, REFUSED_FOLDER_NOTE);
    if (!recordKnown) {
        // Nothing can be proved to be the product's: every row's file stays, named.
        for (int row = 0; row < MANIFEST_ROWS; ++row)
            if (manifestDestinationPath(stepPath, sizeof stepPath, installation.installDir, row) &&
                GetFileAttributesA(stepPath) != INVALID_FILE_ATTRIBUTES)
                addNotRemoved(report, sizeof report, stepPath, NO_RECORD_NOTE);
        return;
    }
    PlacedBytes own = {};
    const bool ownMeasured = mode == FROM_COPY && measureFile(selfPath, own) == MEASURED;
    char ownPath[COPY_PATH_SIZE];
    const bool ownNamed = joinDirect(ownPath, installation.installDir, UNINSTALLER_NAME);
    for (int at = 0; at < record.count; ++at) {
        const JournalEntry &entry = record.entries[at];
        if (entry.kind != JOURNAL_PLACED) continue;
        // Only files of the installation: a record that names anything else is not followed there.
        if (!liesBelow(entry.path, installation.installDir)) {
            addNotRemoved(report, sizeof report, entry.path, REFUSED_PART_NOTE);
            recordedPartsStay = true;
            continue;
        }
        if (insideLinkedFolder(entry.path, installation.installDir, folderLinked)) continue;
        const DWORD attributes = GetFileAttributesA(entry.path);
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;  // gone already
        // A link to a file looks like the file, its bytes included: deleting
        // it would delete what it points at.
        const bool link = isLinkEntry(entry.path);
        if (link || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            addNotRemoved(report, sizeof report, entry.path, link ? LINK_NOTE : CHANGED_NOTE);
            recordedPartsStay = true;
            continue;
        }
        const bool ownFile = ownNamed && sameFolder(entry.path, ownPath);
        if (ownFile && mode == IN_PLACE) {
            // This very program, whose folder was compared with the installation's.
            addTarget(entry.path, true);
            continue;
        }
        // The uninstaller replaced by another is judged by the copy that runs.
        const PlacedBytes wanted = ownFile ? own : PlacedBytes{entry.size, entry.crc};
        PlacedBytes measured = {};
        const Measured result = measureFile(entry.path, measured);
        if ((ownFile && !ownMeasured) || (result != HELD && (result != MEASURED || !samePlacedBytes(measured, wanted)))) {
            addNotRemoved(report, sizeof report, entry.path, CHANGED_NOTE);
            recordedPartsStay = true;
            continue;
        }
        // A held file waits for the Retry; it is measured again as it goes.
        addTarget(entry.path, ownFile, false, wanted);
    }
    for (int at = 0; at < record.count; ++at) {
        const JournalEntry &entry = record.entries[at];
        if (entry.kind != JOURNAL_LINK) continue;
        static char linkFolder[PATH_SIZE];
        copyText(linkFolder, entry.path);
        char *cut = lastSeparator(linkFolder);
        if (cut) *cut = 0;
        // A link in a folder that cannot be a folder of the product's links is not looked at.
        if (!cut || !provable(linkFolder)) {
            if (GetFileAttributesA(entry.path) != INVALID_FILE_ATTRIBUTES)
                addNotRemoved(report, sizeof report, entry.path, REFUSED_FOLDER_NOTE);
            continue;
        }
        const DWORD attributes = GetFileAttributesA(entry.path);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;  // not the product's: another program's or the user's stays without a word
        if (isLinkEntry(entry.path)) {
            addNotRemoved(report, sizeof report, entry.path, LINK_NOTE);
            continue;
        }
        static char target[PATH_SIZE], full[PATH_SIZE];
        if (linkTarget(entry.path, target, sizeof target) && canonical(target, full, sizeof full) &&
            sameFolder(full, entry.other))
            addTarget(entry.path, false, true);
    }
}

// Whether a file could be deleted now: opened for deletion with no sharing,
// then closed again. A file another program holds open refuses that.
bool freeToRemove(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // A running program's file allows deletion access but not writing, so both
    // are asked for (nothing is written). A read-only file refuses both by
    // itself; reading without sharing tells whether another program holds it.
    const DWORD access = attributes & FILE_ATTRIBUTE_READONLY ? GENERIC_READ
                         : ninetyFive                         ? GENERIC_READ | GENERIC_WRITE
                                                              : DELETE | GENERIC_WRITE;
    HANDLE file = CreateFileA(path, access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return isGoneError(GetLastError());
    CloseHandle(file);
    return true;
}

// The question listing the files in use; false when all are free.
bool filesInUse() {
    copyText(question, IN_USE_TEXT);
    bool any = false;
    for (int i = 0; i < targetCount; ++i) {
        if (ownFileTarget[i] || freeToRemove(targets[i])) continue;
        listUnremovedFile(question, sizeof question, targets[i]);
        any = true;
    }
    return any;
}

// The 95 family's pending deletions: "NUL=" and the short path, in order.
void queueForWininit(const char *path) {
    static char shortPath[PATH_SIZE];
    const DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
    const char *name = length && length < sizeof shortPath ? shortPath : path;
    char line[PATH_SIZE + 8];
    if (copyText(line, "NUL=") && appendText(line, name) && appendText(line, "\r\n")) appendText(restartLines, line);
}

// Writes the queued lines at the top of WININIT.INI's [rename] section (the
// section is made when missing); the system carries them out at the restart.
bool writeWininit() {
    if (!restartLines[0]) return true;
    static char path[PATH_SIZE], content[65536], updated[65536 + sizeof restartLines + 16];
    const UINT length = GetWindowsDirectoryA(path, sizeof path);
    if (!length || length >= sizeof path || !joinByLastChar(path, path, "WININIT.INI")) return false;
    DWORD got = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const bool read = ReadFile(file, content, sizeof content - 1, &got, nullptr) != 0;
        CloseHandle(file);
        if (!read || got >= sizeof content - 1) return false;
    }
    content[got] = 0;
    // The header's line, within the bytes read (a NUL among them ends the text).
    const ptrdiff_t body = renameSectionBody(content, lstrlenA(content));
    const char *insertAt = body >= 0 ? content + body : nullptr;
    updated[0] = 0;
    if (insertAt) {
        const size_t head = static_cast<size_t>(insertAt - content);
        memcpy(updated, content, head);
        updated[head] = 0;
        if (head && updated[head - 1] != '\n') appendText(updated, "\r\n");
        appendText(updated, restartLines);
        appendText(updated, insertAt);
    } else {
        appendText(updated, content);
        if (got && content[got - 1] != '\n') appendText(updated, "\r\n");
        appendText(updated, "[rename]\r\n");
        appendText(updated, restartLines);
    }
    file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(lstrlenA(updated));
    const bool whole = WriteFile(file, updated, size, &written, nullptr) && written == size;
    CloseHandle(file);
    if (whole) restartLines[0] = 0;
    return whole;
}

// Leaves a file or an empty folder to the next restart: MoveFileExA on the
// NT family (through the loader's table: the 95 family has none), WININIT.INI on the 95 family.
bool removeAtRestart(const char *path) {
    if (ninetyFive) {
        queueForWininit(path);
        return true;
    }
    return systemDll::MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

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

// True when the folder holds nothing but the uninstaller's own file.
bool onlyOwnFileIn(const char *folder) { return !holdsEntry(folder, isNotOwnFile, 0); }

// Whether a folder that stays holds something that is not a name of the product there.
bool holdsForeignFiles(const char *folder, int slot) { return holdsEntry(folder, isForeignName, slot); }

// Removes a folder the setup made when it is empty; false when it stays. In
// place, the folder that holds only the running uninstaller goes at the
// restart, after that file.
bool removeFolder(const char *path, int slot, bool holdsOwnFile) {
    if (RemoveDirectoryA(path) || isGoneError(GetLastError())) return true;
    if (holdsOwnFile && onlyOwnFileIn(path) && removeAtRestart(path)) return true;
    addNotRemoved(report, sizeof report, path, holdsForeignFiles(path, slot) ? KEPT_FOLDER_NOTE : KEPT_PARTS_NOTE);
    return false;
}

// Removes a key, and reports whether it is gone.
bool removeKey(const char *path) {
    const LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) return true;
    char line[sizeof UNINSTALL_KEY_PATH + 24] = "HKEY_LOCAL_MACHINE\\";
    appendText(line, path);
    addNotRemoved(report, sizeof report, line);
    failed = true;
    return false;
}

// The application path is the product's only while it names this installation.
void removeAppPath(const char *installDir) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, appPathKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    static char path[PATH_SIZE];
    const bool ours = !readRegistryText(key, "Path", path) || sameFolder(path, installDir);
    RegCloseKey(key);
    if (ours) removeKey(appPathKey);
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

// Removes what gatherTargets chose, each file measured again through the
// handle it is deleted with, then the recorded folders deepest first (each
// must pass the rule the installation directory passed), then the entries,
// and only then the uninstaller's own file and the installation directory
// with the folders above it: a removal ended at any instant leaves an entry
// whose uninstaller is there, or nothing of the product but that file.
bool removeTargets(const Installation &installation, Mode mode) {
    failed = false;
    for (int i = 0; i < targetCount; ++i) {
        if (ownFileTarget[i]) continue;
        if (linkTarget_[i]) {
            if (!removeFile(targets[i])) {
                addNotRemoved(report, sizeof report, targets[i]);
                failed = true;
            }
            continue;
        }
        switch (removeMeasuredFile(targets[i], wantedBytes[i].size, wantedBytes[i].crc32, ninetyFive)) {
        case FILE_REMOVED: break;
        case FILE_CHANGED:
            addNotRemoved(report, sizeof report, targets[i], CHANGED_NOTE);
            recordedPartsStay = true;
            break;
        case FILE_NOT_REMOVED:
            // Taken by another program after the look: it stays, and so does the entry.
            addNotRemoved(report, sizeof report, targets[i]);
            failed = true;
            break;
        }
    }
    const bool keep = failed || recordedPartsStay;
    int order[RECORD_ENTRY_LIMIT];
    const int folders = recordFoldersDeepestFirst(record, order, RECORD_ENTRY_LIMIT);
    // The installation directory and the folders above it wait for the entries and the own file.
    for (int at = 0; at < folders; ++at) {
        const char *path = record.entries[order[at]].path;
        if (sameFolder(path, installation.installDir) || liesBelow(installation.installDir, path)) continue;
        if (!provable(path)) {
            if (isFolder(path)) addNotRemoved(report, sizeof report, path, REFUSED_PART_NOTE);
            continue;
        }
        if (!isFolder(path) || isLinkEntry(path)) continue;  // gone, or named already and never entered
        removeFolder(path, slotOf(path, installation.installDir), false);
    }
    if (keep) {
        if (!writeWininit()) addNotRemoved(report, sizeof report, "WININIT.INI");
        return false;
    }
    removeAppPath(installation.installDir);
    // The uninstall entry, with the record, goes before the uninstaller's own file.
    removeKey(uninstallKey);
    if (failed) {
        if (!writeWininit()) addNotRemoved(report, sizeof report, "WININIT.INI");
        return false;
    }
    bool ownPending = false;
    for (int i = 0; i < targetCount; ++i) {
        if (!ownFileTarget[i]) continue;
        if (mode == IN_PLACE ? removeAtRestart(targets[i]) : removeFile(targets[i])) {
            ownPending = mode == IN_PLACE;
        } else {
            addNotRemoved(report, sizeof report, targets[i]);
            failed = true;
        }
    }
    bool installChainKept = false;
    for (int at = 0; at < folders; ++at) {
        const char *path = record.entries[order[at]].path;
        const bool installDir = sameFolder(path, installation.installDir);
        if (!installDir && !liesBelow(installation.installDir, path)) continue;
        if (installChainKept || !provable(path) || !isFolder(path) || isLinkEntry(path)) continue;
        if (ownPending && !installDir) {
            // The installation directory waits for the restart, its parents with it.
            removeAtRestart(path);
            continue;
        }
        if (!removeFolder(path, installDir ? -1 : -2, ownPending && installDir)) installChainKept = true;
    }
    if (!writeWininit()) addNotRemoved(report, sizeof report, "WININIT.INI");
    return reportIsClean(report);
}

void show(const char *text, UINT icon) { MessageBoxA(nullptr, text, REMOVE_CAPTION, MB_OK | icon); }

// Everything the installation placed and made, all of it or nothing: the
// files are tried first, and while any is in use nothing is removed.
int removeInstallation(const Installation &installation, Mode mode, bool quiet) {
    HRESULT com = systemDll::CoInitialize(nullptr);
    int exitCode = EXIT_REMOVED;
    while (true) {
        gatherTargets(installation, mode);
        if (!filesInUse()) break;
        if (quiet || MessageBoxA(nullptr, question, REMOVE_CAPTION, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) {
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
        const bool clean = removeTargets(installation, mode);
        if (!quiet) show(report, clean ? MB_ICONINFORMATION : MB_ICONWARNING);
        exitCode = clean ? EXIT_REMOVED : EXIT_PARTS_LEFT;
    }
    if (SUCCEEDED(com)) systemDll::CoUninitialize();
    return exitCode;
}

// Copies this program into a folder made new in the temporary directory and
// starts the copy there, with an inherited handle on this process to wait on.
bool startTemporaryCopy() {
    static char tempDir[PATH_SIZE], folder[PATH_SIZE], copyPath[PATH_SIZE], command[PATH_SIZE + 40];
    const DWORD tempLength = GetTempPathA(sizeof tempDir, tempDir);
    if (tempLength == 0 || tempLength >= sizeof tempDir) return false;
    // CreateDirectoryA fails on a name that exists: nobody else can have
    // prepared the folder or anything in it.
    bool made = false;
    for (unsigned attempt = 0; attempt < 100 && !made; ++attempt) {
        if (!buildTempFolderPath(folder, sizeof folder, tempDir, GetCurrentProcessId(), attempt)) return false;
        made = CreateDirectoryA(folder, nullptr) != 0;
        if (!made && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    if (!made) return false;
    if (buildTempCopyPath(copyPath, sizeof copyPath, folder, GetCurrentProcessId()) &&
        CopyFileA(selfPath, copyPath, TRUE)) {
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
                return true;
            }
        }
        if (first) CloseHandle(first);
        DeleteFileA(copyPath);
    }
    RemoveDirectoryA(folder);
    return false;
}

// The entry names a folder that no longer exists: asked once, only the
// entries go. Quietly they go without a question.
int offerToForget(const Installation &installation, bool quiet) {
    if (!quiet) {
        copyText(question, MISSING_TEXT);
        appendText(question, installation.installDir);
        appendText(question, MISSING_QUESTION);
        if (MessageBoxA(nullptr, question, REMOVE_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES) return EXIT_NOT_INSTALLED;
    }
    startRemovalReport(report, sizeof report);
    removeAppPath(installation.installDir);
    removeKey(uninstallKey);
    if (!quiet && !reportIsClean(report)) show(report, MB_ICONWARNING);
    return EXIT_NOT_INSTALLED;
}

// Whether this program is a temporary copy: "removeapp-PID.exe" in a folder
// "removeapp.PID.N" of the temporary directory. Only such a copy finishes a
// removal and leaves itself and its folder to the restart.
bool runsAsTemporaryCopy(char *folder, DWORD size) {
    static char tempDir[PATH_SIZE], expected[PATH_SIZE];
    if (!canonical(selfPath, folder, size)) return false;
    char *cut = lastSeparator(folder);
    if (!cut || CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, cut + 1, sizeof TEMP_COPY_PREFIX - 1,
                               TEMP_COPY_PREFIX, sizeof TEMP_COPY_PREFIX - 1) != CSTR_EQUAL)
        return false;
    *cut = 0;
    const char *name = lastSeparator(folder);
    const DWORD tempLength = GetTempPathA(sizeof tempDir, tempDir);
    if (!name || tempLength == 0 || tempLength >= sizeof tempDir || !canonical(tempDir, expected, sizeof expected) ||
        !joinByLastChar(expected, expected, name + 1))
        return false;
    return sameFolder(folder, expected) && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, name + 1,
                                                          sizeof TEMP_FOLDER_PREFIX - 1, TEMP_FOLDER_PREFIX,
                                                          sizeof TEMP_FOLDER_PREFIX - 1) == CSTR_EQUAL;
}

// The mutex that a setup of the product holds while it runs, and this
// uninstaller while it removes: false when a setup holds it.
bool takeRunMutex() {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, RUN_MUTEX_NAME);
    if (!mutex) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    return true;  // held until the process ends
}

// The journal of a setup that was ended from outside: its backups and files
// are that setup's to undo or finish, none of them in the record.
bool endedSetupLeftItsJournal() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, JOURNAL_KEY_PATH, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The temporary copy: it waits for the first process, removes, and leaves its
// own file and folder to the next restart.
int finishRemoval(const UninstallOptions &options) {
    static char folder[PATH_SIZE];
    if (!runsAsTemporaryCopy(folder, sizeof folder)) return EXIT_REFUSED;
    // A current directory in the installation, the first process's, would
    // keep the installation's folder.
    SetCurrentDirectoryA(folder);
    HANDLE first = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(options.waitFor));
    WaitForSingleObject(first, 60000);
    CloseHandle(first);
    // The first process held the mutex until it ended; a setup started meanwhile holds it now.
    if (!takeRunMutex()) {
        if (!options.quiet) show(REMOVAL_BUSY_TEXT, MB_ICONWARNING);
        removeAtRestart(selfPath);
        removeAtRestart(folder);
        writeWininit();
        return EXIT_CANCELLED;
    }
    static Installation installation;
    int exitCode = EXIT_NOT_INSTALLED;
    switch (findInstallation(installation)) {
    case FOUND:
        exitCode = isFolder(installation.installDir) ? removeInstallation(installation, FROM_COPY, options.quiet)
                                                     : offerToForget(installation, options.quiet);
        break;
    case REFUSED: exitCode = EXIT_REFUSED; break;
    case NOT_FOUND: break;
    }
    removeAtRestart(selfPath);
    removeAtRestart(folder);
    writeWininit();
    return exitCode;
}

// Whether this program runs from the installation the entry names.
bool runsFrom(const char *installDir) {
    static char folder[PATH_SIZE];
    if (!canonical(selfPath, folder, sizeof folder)) return false;
    char *cut = lastSeparator(folder);
    if (!cut) return false;
    *cut = 0;
    // Started by a short name (the 95 family may report one), the folder's
    // short forms are compared.
    static char ownShort[PATH_SIZE], installShort[PATH_SIZE];
    return sameFolder(folder, installDir) || (shortForm(folder, ownShort, sizeof ownShort) &&
                                              shortForm(installDir, installShort, sizeof installShort) &&
                                              sameFolder(ownShort, installShort));
}

void showWithPath(const char *text, const char *path) {
    copyText(question, text);
    appendText(question, path);
    show(question, MB_ICONWARNING);
}

int uninstall(const UninstallOptions &options) {
    static Installation installation;
    // Nothing is looked at while a setup of the product runs: it changes the
    // installation and the entry, and keeps backups this removal must not touch.
    if (!takeRunMutex()) {
        if (!options.quiet) show(REMOVAL_BUSY_TEXT, MB_ICONWARNING);
        return EXIT_CANCELLED;
    }
    if (endedSetupLeftItsJournal()) {
        if (!options.quiet) show(REMOVAL_AFTER_ENDED_SETUP_TEXT, MB_ICONWARNING);
        return EXIT_CANCELLED;
    }
    switch (findInstallation(installation)) {
    case NOT_FOUND:
        if (!options.quiet) show(NOT_INSTALLED_TEXT, MB_ICONWARNING);
        return EXIT_NOT_INSTALLED;
    case REFUSED:
        if (!options.quiet) showWithPath(REFUSED_TEXT, installation.installDir);
        return EXIT_REFUSED;
    case FOUND: break;
    }
    if (!isFolder(installation.installDir)) return offerToForget(installation, options.quiet);
    if (!runsFrom(installation.installDir)) {
        if (!options.quiet) showWithPath(ELSEWHERE_TEXT, installation.installDir);
        return EXIT_REFUSED;
    }
    if (!options.quiet &&
        MessageBoxA(nullptr, REMOVE_QUESTION, REMOVE_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return EXIT_REMOVED;
    // Quietly the removal runs here, so that its exit code is this process's;
    // otherwise a copy finishes it, and this file goes with the rest.
    if (!options.quiet && startTemporaryCopy()) return EXIT_REMOVED;
    return removeInstallation(installation, IN_PLACE, options.quiet);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    loadLeadBytes();
    ninetyFive = (GetVersion() & 0x80000000u) != 0;
    const DWORD selfLength = GetModuleFileNameA(nullptr, selfPath, sizeof selfPath);
    if (selfLength == 0 || selfLength >= sizeof selfPath) return EXIT_REFUSED;
    UninstallOptions options;
    parseUninstallCommand(commandLine, options);
    const int exitCode = options.finishing ? finishRemoval(options) : uninstall(options);
    // Without /S the uninstaller ends with exit code 0 in every case.
    return options.quiet ? exitCode : 0;
}
