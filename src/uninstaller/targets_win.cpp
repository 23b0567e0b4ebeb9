// Gathering the removal's files and links from the record, and trying them.
#include "uninstaller/targets_win.h"

#include <cstdint>

#include "install/crc32.h"
#include "state/link_check_win.h"
#include "install/shortcut_reader_win.h"
#include "state/file_gone_win.h"
#include "state/owned_folder_win.h"
#include "state/path_join.h"
#include "state/text.h"
#include "uninstaller/record_win.h"
#include "uninstaller/uninstall_plan.h"

Target targets[MAX_TARGETS];
int targetCount;

namespace {

// The installation directory (slot -1) and its subfolders: which of them is a link.
struct LinkedFolders {
    bool linked[SUBFOLDER_COUNT + 1];
};

bool folderOfSlot(char (&folder)[COPY_PATH_SIZE], const char *installDir, int slot) {
    return slot < 0 ? copyText(folder, installDir) : manifestSubfolderPath(folder, sizeof folder, installDir, slot);
}

void keep(const char *path, const char *note = "") {
    addNotRemoved(run.report, sizeof run.report, path, note);
    run.recordedPartsStay = true;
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

void addTarget(const char *path, bool ownFile, bool link = false, PlacedBytes wanted = {}) {
    if (targetCount < MAX_TARGETS && copyTextTo(targets[targetCount].path, COPY_PATH_SIZE, path)) {
        targets[targetCount].ownFile = ownFile;
        targets[targetCount].link = link;
        targets[targetCount].wanted = wanted;
        ++targetCount;
    } else {
        keep(path);
    }
}

// Which of the installation's folders are links; each is named and stays
// with all that lies behind it.
LinkedFolders findLinkedFolders(const char *installDir) {
    LinkedFolders found = {};
    char folder[COPY_PATH_SIZE];
    for (int slot = -1; slot < SUBFOLDER_COUNT; ++slot) {
        if (folderOfSlot(folder, installDir, slot) && isLinkEntry(folder)) {
            found.linked[slot + 1] = true;
            keep(folder, LINK_NOTE);
        }
    }
    return found;
}

// A path of the record that lies in or is one of the installation's linked folders.
bool insideLinkedFolder(const char *path, const char *installDir, const LinkedFolders &folders) {
    char folder[COPY_PATH_SIZE];
    for (int slot = -1; slot < SUBFOLDER_COUNT; ++slot)
        if (folders.linked[slot + 1] && folderOfSlot(folder, installDir, slot) &&
            (sameFolder(path, folder) || liesBelow(path, folder)))
            return true;
    return false;
}

// Without a whole record nothing can be proved to be the product's: every
// row's file that is there stays, named.
void keepEveryRow(const char *installDir) {
    static char path[COPY_PATH_SIZE];
    for (int row = 0; row < MANIFEST_ROWS; ++row)
        if (manifestDestinationPath(path, sizeof path, installDir, row) &&
            GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            keep(path, NO_RECORD_NOTE);
}

// One placed file of the record: a target while it holds the bytes placed
// (the uninstaller's own file, replaced by another, those of the running copy).
void gatherPlacedFile(const JournalEntry &entry, Mode mode, const LinkedFolders &folders, const PlacedBytes *own) {
    const char *installDir = run.installation.installDir;
    // Only files of the installation: a record that names anything else is not followed there.
    if (!liesBelow(entry.path, installDir)) return keep(entry.path, REFUSED_PART_NOTE);
    if (insideLinkedFolder(entry.path, installDir, folders)) return;
    const DWORD attributes = GetFileAttributesA(entry.path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;  // gone already
    // A link to a file looks like the file, its bytes included: deleting it
    // would delete what it points at.
    const bool link = isLinkEntry(entry.path);
    if (link || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return keep(entry.path, link ? LINK_NOTE : CHANGED_NOTE);
    char ownPath[COPY_PATH_SIZE];
    const bool ownFile = joinDirect(ownPath, installDir, UNINSTALLER_NAME) && sameFolder(entry.path, ownPath);
    // This very program, whose folder was compared with the installation's.
    if (ownFile && mode == IN_PLACE) return addTarget(entry.path, true);
    if (ownFile && !own) return keep(entry.path, CHANGED_NOTE);
    const PlacedBytes wanted = ownFile ? *own : PlacedBytes{entry.size, entry.crc};
    PlacedBytes measured = {};
    const Measured result = measureFile(entry.path, measured);
    // A held file waits for the Retry; it is measured again as it goes.
    if (result == HELD || (result == MEASURED && samePlacedBytes(measured, wanted)))
        return addTarget(entry.path, ownFile, false, wanted);
    keep(entry.path, CHANGED_NOTE);
}

// One link of the record: a target while it is a shell link to its recorded
// target in a folder that can be a folder of the product's links.
void gatherLink(const JournalEntry &entry) {
    static char linkFolder[PATH_SIZE];
    copyText(linkFolder, entry.path);
    char *cut = lastSeparator(linkFolder);
    if (cut) *cut = 0;
    const DWORD attributes = GetFileAttributesA(entry.path);
    if (!cut || !provable(linkFolder)) {
        if (attributes != INVALID_FILE_ATTRIBUTES)
            addNotRemoved(run.report, sizeof run.report, entry.path, REFUSED_FOLDER_NOTE);
        return;
    }
    // Not the product's: another program's or the user's stays without a word.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (isLinkEntry(entry.path)) return addNotRemoved(run.report, sizeof run.report, entry.path, LINK_NOTE);
    static char target[PATH_SIZE], full[PATH_SIZE];
    if (readShortcutTarget(entry.path, target, sizeof target) && canonicalPath(target, full, sizeof full) &&
        sameFolder(full, entry.other))
        addTarget(entry.path, false, true);
}

}  // namespace

void gatherTargets(Mode mode) {
    const Installation &installation = run.installation;
    targetCount = 0;
    run.recordedPartsStay = !run.recordKnown;
    startRemovalReport(run.report, sizeof run.report);
    const LinkedFolders folders = findLinkedFolders(installation.installDir);
    // An installation folder that is a link keeps all of the record, its
    // links included: the entry stays, so that a later run can finish.
    run.keepEverything = folders.linked[0];
    if (installation.refusedShortcutDir[0])
        addNotRemoved(run.report, sizeof run.report, installation.refusedShortcutDir, REFUSED_FOLDER_NOTE);
    if (run.keepEverything) return;
    if (!run.recordKnown) return keepEveryRow(installation.installDir);
    // The uninstaller replaced by another is judged by the copy that runs.
    PlacedBytes own = {};
    const bool ownMeasured = mode == FROM_COPY && measureFile(run.selfPath, own) == MEASURED;
    for (int at = 0; at < run.record.count; ++at)
        if (run.record.entries[at].kind == JOURNAL_PLACED)
            gatherPlacedFile(run.record.entries[at], mode, folders, ownMeasured ? &own : nullptr);
    for (int at = 0; at < run.record.count; ++at)
        if (run.record.entries[at].kind == JOURNAL_LINK) gatherLink(run.record.entries[at]);
}

// Whether a file could be deleted now: opened for deletion with no sharing,
// then closed again. A file another program holds open refuses that.
static bool freeToRemove(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // A running program's file allows deletion access but not writing, so both
    // are asked for (nothing is written). A read-only file refuses both by
    // itself; reading without sharing tells whether another program holds it.
    const DWORD access = attributes & FILE_ATTRIBUTE_READONLY ? GENERIC_READ
                         : run.ninetyFive                     ? GENERIC_READ | GENERIC_WRITE
                                                              : DELETE | GENERIC_WRITE;
    HANDLE file = CreateFileA(path, access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return isGoneError(GetLastError());
    CloseHandle(file);
    return true;
}

bool filesInUse() {
    copyText(run.question, IN_USE_TEXT);
    bool any = false;
    for (int i = 0; i < targetCount; ++i) {
        if (targets[i].ownFile || freeToRemove(targets[i].path)) continue;
        listUnremovedFile(run.question, sizeof run.question, targets[i].path);
        any = true;
    }
    return any;
}
