// The copy engine on the platform: spare names, exclusive creation, the
// checks for links, backups of replaced files, the roll-back and the commit.
#include "install/copy_step_win.h"

#include <cstring>

#include "install/copy_step.h"
#include "install/crc32.h"
#include "install/manifest.h"
#include "install/payload_folder.h"
#include "install/registration_details_win.h"
#include "install/run_journal.h"
#include "install/run_journal_win.h"
#include "state/file_gone_win.h"
#include "state/lead_bytes.h"
#include "state/link_check_win.h"
#include "state/process_runs_win.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/system_dlls_win.h"
#include "state/temp_folder_win.h"
#include "state/text.h"
#include "state/windows_family.h"

// Names taken by something else are skipped for fresh ones; past this many
// in one row the folder is not one the setup can work in.
static constexpr int SPARE_ATTEMPTS = 64;

// ---- the run's nonce ---------------------------------------------------------

static uint32_t mixBits(uint64_t value) {
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ull;
    value ^= value >> 33;
    return uint32_t(value);
}

// The platform's random numbers where it has them (advapi32 from XP on,
// through the loader's table), and always the performance counter, the tick
// count, the process and thread and an address of this run, so that neither an
// earlier run nor another program can tell the names in advance.
static uint32_t drawPlatformNonce() {
    static uint64_t drawn = 0;
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    uint64_t state = uint64_t(counter.QuadPart) ^ (uint64_t(GetTickCount()) << 32);
    state ^= mixBits(uint64_t(GetCurrentProcessId()) << 32 | GetCurrentThreadId());
    state ^= uint64_t(reinterpret_cast<uintptr_t>(&counter)) << 16;
    state += ++drawn * 0x9E3779B97F4A7C15ull;
    uint64_t platform = 0;
    if (systemDll::SystemFunction036(&platform, sizeof platform)) state ^= platform;
    return mixBits(state);
}

uint32_t (*spareNonceSource)() = drawPlatformNonce;

static void drawSpareNonce() { setup.spareNonce = spareNonceSource() & 0xFFFFFFu; }

// ---- files and links ---------------------------------------------------------


static bool nameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// Nothing at all stands at the name, not even a dangling link.
static bool nameIsFree(const char *path) {
    return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && isGoneError(GetLastError());
}

static HANDLE openFile(const char *path, DWORD access, DWORD sharing, DWORD disposition, DWORD flags = 0) {
    return CreateFileA(path, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// Clears the read-only attribute of a file this run looked at: a file copied
// from a CD keeps it, and neither a replacing rename nor a delete takes it.
static void clearReadOnly(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return;
    const DWORD rest = attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(path, rest ? rest : FILE_ATTRIBUTE_NORMAL);
}

// Deletes a file this run placed or kept, or a spare file an ended run left.
// A link is never deleted, renamed or removed as a folder: Wine carries out
// each of these on what the link points at, and the setup removes nothing
// that it did not make.
static bool removeFile(const char *path) {
    if (isLinkEntry(path)) return false;
    clearReadOnly(path);
    return DeleteFileA(path) || isGoneError(GetLastError());
}

static bool removeFolder(const char *path) { return !isLinkEntry(path) && RemoveDirectoryA(path); }

// ---- the setup's own temporary folder ----------------------------------------

// The setup's own folder in the temporary directory, for the payload files
// that the medium cannot take whole (read-only or full): made new under a
// name no other folder has, so that nothing already there is ever taken over.
static bool makePayloadFolder() {
    return setup.payloadFolder[0] ||
           makeFreshTempFolder(setup.payloadFolder, sizeof setup.payloadFolder, PAYLOAD_FOLDER_PREFIX);
}

// Only the payload files' names go (a link among them stays); the folder goes
// when nothing else is in it.
static void removePayloadFiles(const char *folder) {
    for (int row = FIRST_PAYLOAD_ROW; row < MANIFEST_ROWS; ++row) {
        char path[COPY_PATH_SIZE];
        if (manifestSourcePath(path, sizeof path, folder, row)) removeFile(path);
    }
    removeFolder(folder);
}

static void removePayloadFolder() {
    if (!setup.payloadFolder[0]) return;
    removePayloadFiles(setup.payloadFolder);
    setup.payloadFolder[0] = 0;
}

// The payload folders of setups that ended without removing them. A folder
// of another name, of a running process, or that is a link stays.
static void removeEndedPayloadFolders() {
    char tempDir[TEMP_DIRECTORY_SIZE];
    if (!readTempDirectory(tempDir)) return;
    char pattern[COPY_PATH_SIZE];
    if (!formatText(pattern, "%s%s*", tempDir, PAYLOAD_FOLDER_PREFIX)) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        uint32_t pid = 0;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!payloadFolderProcess(found.cFileName, &pid) || processRuns(pid)) continue;
        char folder[COPY_PATH_SIZE];
        if (!formatText(folder, "%s%s", tempDir, found.cFileName) || isLinkEntry(folder)) continue;
        removePayloadFiles(folder);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// ---- the run journal ---------------------------------------------------------

// installDir, or installDir with a subfolder slot.
static bool folderOfSlot(char (&folder)[COPY_PATH_SIZE], int slot) {
    if (slot < 0) return copyText(folder, setup.installDir);
    return manifestSubfolderPath(folder, sizeof folder, setup.installDir, slot);
}

static bool isPlainFile(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLinkEntry(path);
}

// The size and CRC-32 of a file's bytes, read through one handle that lets
// others read but not write meanwhile. False when it cannot be read whole.
static bool measureFile(const char *path, uint32_t *size, uint32_t *crc) {
    static unsigned char buffer[64 * 1024];
    HANDLE file = openFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    uint32_t sum = CRC32_START, total = 0;
    bool read = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) read = false;
        if (!read || got == 0) break;
        sum = crc32Update(sum, buffer, got);
        total += got;
    }
    CloseHandle(file);
    *size = total;
    *crc = sum;
    return read;
}

// What a file at path is to a roll-back: missing, the recorded bytes,
// other bytes (not the run's any more), or not readable now (in use).
enum FileStanding { FILE_MISSING, FILE_RECORDED, FILE_OTHER, FILE_UNREADABLE };
static FileStanding fileStanding(const char *path, uint32_t size, uint32_t crc) {
    if (nameIsFree(path)) return FILE_MISSING;
    if (!isPlainFile(path)) return FILE_OTHER;
    uint32_t measuredSize = 0, measuredCrc = 0;
    if (!measureFile(path, &measuredSize, &measuredCrc)) return FILE_UNREADABLE;
    return measuredSize == size && measuredCrc == crc ? FILE_RECORDED : FILE_OTHER;
}

static bool fileHoldsBytes(const char *path, uint32_t size, uint32_t crc) {
    return fileStanding(path, size, crc) == FILE_RECORDED;
}

// Whether the journal holds an entry of the kind, naming path (any path when null).
static bool journalNames(uint8_t kind, const char *path) {
    for (int place = 0; place < journalLength(); ++place) {
        const JournalEntry &entry = journalEntryAt(place);
        if (entry.kind == kind && (!path || samePath(entry.path, path))) return true;
    }
    return false;
}

// Whether the journal names path as a file placed by this run or the ended run it continues.
static bool journalPlaced(const char *path) { return journalNames(JOURNAL_PLACED, path); }

static bool journalComplete() { return journalNames(JOURNAL_COMPLETE, nullptr); }

// What a complete run leaves aside goes: each backup still holding the bytes
// it was recorded with, and the temporary files. Then the journal goes.
static void settleCompleteJournal() {
    for (int place = 0; place < journalLength(); ++place) {
        const JournalEntry &entry = journalEntryAt(place);
        if (entry.kind == JOURNAL_ASIDE && fileHoldsBytes(entry.other, entry.size, entry.crc)) removeFile(entry.other);
        if (entry.kind == JOURNAL_TEMPORARY && isPlainFile(entry.path)) removeFile(entry.path);
        if (entry.kind == JOURNAL_KEY) settleKeyChange(entry);
    }
    removeJournal();
}

// Undoes one entry; false when what it names stays (it is then listed).
static bool undoEntry(const JournalEntry &entry, char *unremoved, size_t size) {
    switch (entry.kind) {
    case JOURNAL_TEMPORARY:
        if (isPlainFile(entry.path) && !removeFile(entry.path)) break;
        return true;
    case JOURNAL_PLACED: {
        // A placed file goes only while it is the bytes placed; a changed one
        // is not the run's any more and stays unnamed. One in use stays listed.
        const FileStanding standing = fileStanding(entry.path, entry.size, entry.crc);
        if (standing == FILE_MISSING || standing == FILE_OTHER) return true;
        if (standing == FILE_RECORDED && removeFile(entry.path)) {
            logEvent("Removed %s", entry.path);
            return true;
        }
        break;
    }
    case JOURNAL_LINK:
        if (GetFileAttributesA(entry.path) == INVALID_FILE_ATTRIBUTES) return true;
        if (isPlainFile(entry.path) && removeFile(entry.path)) return true;
        break;
    case JOURNAL_ASIDE: {
        // Put back only when the backup is the bytes that were renamed aside,
        // and only onto a free name: while the name is still taken (this
        // run's file could not be removed, and is listed) the backup waits.
        const FileStanding standing = fileStanding(entry.other, entry.size, entry.crc);
        if (standing == FILE_MISSING || standing == FILE_OTHER) return true;
        if (GetFileAttributesA(entry.path) != INVALID_FILE_ATTRIBUTES) return false;
        if (standing == FILE_RECORDED && MoveFileA(entry.other, entry.path)) {
            logEvent("Put back the earlier %s", entry.path);
            return true;
        }
        listUnremovedFile(unremoved, size, entry.other);
        return false;
    }
    case JOURNAL_KEY:
        undoKeyChange(entry);
        logEvent("Put back the key %s as it was", entry.path);
        return true;
    case JOURNAL_FOLDER:
        // Only an empty folder goes; one that stays is kept in the journal
        // only while something kept lies in it (undoJournal decides).
        return GetFileAttributesA(entry.path) == INVALID_FILE_ATTRIBUTES || removeFolder(entry.path);
    default: return true;
    }
    listUnremovedFile(unremoved, size, entry.path);
    return false;
}

// Undoes the journal from its last entry to its first and removes it. What
// could not be undone stays in the journal, so that a later run can finish
// it. True when everything was undone.
static bool liesInFolder(const char *path, const char *folder) {
    const size_t length = textLength(folder);
    if (length == 0 || textLength(path) <= length || path[length] != '\\') return false;
    for (size_t at = 0; at < length; ++at)
        if (lowerCaseLetter(path[at]) != lowerCaseLetter(folder[at])) return false;
    return true;
}

static bool undoJournal(char *unremoved, size_t size) {
    static JournalEntry kept[JOURNAL_ENTRY_LIMIT];
    static bool undone[JOURNAL_ENTRY_LIMIT];
    const int count = journalLength();
    for (int place = count - 1; place >= 0; --place) undone[place] = undoEntry(journalEntryAt(place), unremoved, size);
    for (int place = count - 1; place >= 0; --place) {
        const JournalEntry &entry = journalEntryAt(place);
        if (undone[place] || entry.kind != JOURNAL_FOLDER) continue;
        // A folder that holds only other people's files is theirs now; one
        // that holds a kept file of the run is undone with that file later.
        bool holdsKept = false;
        for (int other = 0; other < count && !holdsKept; ++other)
            holdsKept = !undone[other] && journalEntryAt(other).kind != JOURNAL_FOLDER &&
                        liesInFolder(journalEntryAt(other).path, entry.path);
        undone[place] = !holdsKept;
    }
    // What is kept is written back in its first order, the run's own entry
    // first in front of it.
    const int runFirst = count > 0 && journalEntryAt(0).kind == JOURNAL_RUN ? 1 : 0;
    int keptCount = runFirst;
    for (int place = 0; place < count; ++place)
        if (!undone[place]) kept[keptCount++] = journalEntryAt(place);
    if (keptCount == runFirst) {
        removeJournal();
        return true;
    }
    if (runFirst) kept[0] = journalEntryAt(0);
    rewriteJournal(kept, keptCount);
    return false;
}

static bool journalNamesInstallDir() {
    return journalLength() > 0 && journalEntryAt(0).kind == JOURNAL_RUN &&
           samePath(journalEntryAt(0).path, setup.installDir);
}

bool beginRunJournal() {
    if (journalLength() > 0 && journalComplete()) settleCompleteJournal();
    if (journalLength() > 0 && !journalNamesInstallDir()) {
        // An ended run into another directory is not this installation's: it is undone first.
        static char unremoved[MESSAGE_TEXT_SIZE];
        copyText(unremoved, UNREMOVED_FILES_HEADING);
        if (!undoJournal(unremoved, sizeof unremoved)) removeJournal();
    }
    if (journalLength() > 0) return true;
    return appendJournalPath(JOURNAL_RUN, setup.installDir, "", GetCurrentProcessId());
}

static void clearRecord() {
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        setup.rowBackupNonce[row] = -1;
        setup.rowPlaced[row] = 0;
    }
}

void beginCopy() {
    clearRecord();
    setup.payloadFolder[0] = 0;
    drawSpareNonce();
    removeEndedPayloadFolders();
    beginRunJournal();
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    static const uint32_t madeBits[SUBFOLDER_COUNT] = {MADE_PAGES_FOLDER, MADE_AUDIO_FOLDER};
    setup.madeFolders &= ~(MADE_PAGES_FOLDER | MADE_AUDIO_FOLDER);
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot) {
        char folder[COPY_PATH_SIZE];
        // A folder that exists already is no error: installing again is allowed.
        if (manifestSubfolderPath(folder, sizeof folder, setup.installDir, slot) && makeJournaledFolder(folder, &security))
            setup.madeFolders |= madeBits[slot];
    }
}

// ---- one row ---------------------------------------------------------------

static bool fileSizeIs(HANDLE file, DWORD size) {
    // Written up to size, and the file's end is there too.
    return SetFilePointer(file, 0, nullptr, FILE_CURRENT) == size && SetFilePointer(file, 0, nullptr, FILE_END) == size;
}

// Writes the row's payload resource to a file that is made new at path, in
// one write; it counts as written only when the file holds every byte. A
// short file is removed, so that it is never copied as if whole.
static bool writePayloadFile(const char *path, const void *bytes, DWORD size) {
    HANDLE file = openFile(path, GENERIC_WRITE, 0, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool whole = WriteFile(file, bytes, size, &written, nullptr) && written == size && fileSizeIs(file, size);
    whole = CloseHandle(file) && whole;
    if (!whole) DeleteFileA(path);
    return whole;
}

// A payload row first becomes a file: the resource is written into the source
// directory, or, when the medium cannot take it whole (a CD-ROM, a full
// drive, an entry there that cannot be replaced), into the setup's own
// temporary folder, and copyFrom names the file that was made. What stood on
// the medium under the name (an earlier run's file, or a link) is deleted as
// itself first, so the new file is never written through it.
static bool extractPayload(int row) {
    char name[RESOURCE_NAME_SIZE];
    if (!manifestResourceName(name, sizeof name, row)) return false;
    HRSRC resource = FindResourceA(setup.instance, name, RT_RCDATA);
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(setup.instance, resource);
    if (!loaded) return false;
    const void *bytes = LockResource(loaded);
    if (!bytes) return false;
    const DWORD size = SizeofResource(setup.instance, resource);
    if (!isLinkEntry(setup.copyFrom)) DeleteFileA(setup.copyFrom);
    if (writePayloadFile(setup.copyFrom, bytes, size)) return true;

    char tempPath[COPY_PATH_SIZE];
    if (!makePayloadFolder() || !manifestSourcePath(tempPath, sizeof tempPath, setup.payloadFolder, row)) return false;
    if (!writePayloadFile(tempPath, bytes, size)) return false;  // the report names the medium's path
    std::memset(setup.copyFrom, 0, sizeof setup.copyFrom);
    copyText(setup.copyFrom, tempPath);
    return true;
}

// The row's temporary file is made new under the run's nonce; a name that is
// taken (a file, a folder, a link, even a dangling one) is left as it is and
// another nonce drawn.
static bool nextTemporaryName(int row) {
    std::memset(setup.copyTemporary, 0, sizeof setup.copyTemporary);
    return manifestSparePath(setup.copyTemporary, sizeof setup.copyTemporary, setup.installDir, row, setup.spareNonce,
                             SPARE_TEMPORARY) &&
           appendJournalPath(JOURNAL_TEMPORARY, setup.copyTemporary);
}

// The expansion from an opened source into a new temporary file. The LZ
// functions work over handles of the file functions, which take every path
// they can (the LZ open keeps its path in a record of 128 characters).
static bool expandInto(int row, INT source) {
    for (int attempt = 0; attempt < SPARE_ATTEMPTS; ++attempt) {
        if (!nextTemporaryName(row)) return false;
        HANDLE destinationFile = openFile(setup.copyTemporary, GENERIC_WRITE, 0, CREATE_NEW);
        if (destinationFile == INVALID_HANDLE_VALUE) {
            if (!nameTaken(GetLastError())) return false;
            dropLastJournalEntry();  // the name is somebody else's
            drawSpareNonce();
            continue;
        }
        const INT destination = static_cast<HFILE>(reinterpret_cast<INT_PTR>(destinationFile));
        const bool expanded = systemDll::LZCopy(source, destination) >= 0;
        systemDll::LZClose(destination);
        return expanded;
    }
    return false;
}

// The source file written from the resource goes afterwards, whether or not
// the expansion worked.
static bool expandRow(int row) {
    bool expanded = false;
    HANDLE sourceFile = openFile(setup.copyFrom, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (sourceFile != INVALID_HANDLE_VALUE) {
        const INT source = systemDll::LZInit(static_cast<HFILE>(reinterpret_cast<INT_PTR>(sourceFile)));
        if (source < 0) {
            CloseHandle(sourceFile);  // a refused header leaves the handle with the caller
        } else {
            expanded = expandInto(row, source);
            systemDll::LZClose(source);
        }
    }
    DeleteFileA(setup.copyFrom);
    return expanded;
}

// A copy that fails when the name exists, so nothing is written through it.
static bool copyRow(int row) {
    for (int attempt = 0; attempt < SPARE_ATTEMPTS; ++attempt) {
        if (!nextTemporaryName(row)) return false;
        if (CopyFileA(setup.copyFrom, setup.copyTemporary, TRUE)) return true;
        const DWORD error = GetLastError();
        // Some platforms answer a folder at the name with a refusal instead.
        const bool taken = nameTaken(error) ||
                           (error == ERROR_ACCESS_DENIED && GetFileAttributesA(setup.copyTemporary) != INVALID_FILE_ATTRIBUTES);
        if (!taken) return false;
        dropLastJournalEntry();  // the name is somebody else's
        drawSpareNonce();
    }
    return false;
}

// Reads the row's temporary file back: it must hold exactly the bytes the
// manifest records for the row.
static bool placedBytesMatch(int row) {
    uint32_t size = 0, crc = 0;
    return measureFile(setup.copyTemporary, &size, &crc) && size == placedBytes[row].size &&
           crc == placedBytes[row].crc32;
}

// The earlier file of the row's name is renamed aside to its backup name (a
// rename keeps its bytes and attributes and never writes into it), journaled
// first with the size and CRC-32 of its bytes: a roll-back puts back only
// those bytes. A file the journal names as placed (by the ended run this one
// continues) is the product's own and is simply replaced.
static bool keepEarlierFile(int row) {
    const DWORD attributes = GetFileAttributesA(setup.copyTo);
    if (attributes == INVALID_FILE_ATTRIBUTES) return isGoneError(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (journalPlaced(setup.copyTo)) {
        clearReadOnly(setup.copyTo);
        return true;
    }
    uint32_t size = 0, crc = 0;
    if (!measureFile(setup.copyTo, &size, &crc)) return false;  // held by a running program, say
    for (int attempt = 0; attempt < SPARE_ATTEMPTS; ++attempt) {
        char backup[COPY_PATH_SIZE];
        if (!manifestSparePath(backup, sizeof backup, setup.installDir, row, setup.spareNonce, SPARE_BACKUP)) return false;
        // A backup name that is taken is not renamed onto; a rename that
        // finds the name taken after all (a dangling link) tries another.
        if (nameIsFree(backup)) {
            if (!appendJournalPath(JOURNAL_ASIDE, setup.copyTo, backup, size, crc)) return false;
            if (MoveFileA(setup.copyTo, backup)) {
                logEvent("Kept the earlier %s as %s", setup.copyTo, backup);
                setup.rowBackupNonce[row] = int32_t(setup.spareNonce);
                return true;
            }
            if (!nameTaken(GetLastError())) return false;  // held open by a running program, say
        }
        drawSpareNonce();
    }
    return false;
}

// The row's file is journaled as placed, with the bytes the manifest records,
// before it takes its name.
static bool journalPlacedRow(int row) {
    return appendJournalPath(JOURNAL_PLACED, setup.copyTo, "", placedBytes[row].size, placedBytes[row].crc32);
}

// The replacing rename is MoveFileExA through the loader's table.
bool giveSpareItsName(const char *spare, const char *path) {
    if (!isWindows95Family(GetVersion()))
        return systemDll::MoveFileExA(spare, path, MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!isLinkEntry(path) && !DeleteFileA(path) && !isGoneError(GetLastError())) return false;
    return MoveFileA(spare, path) != FALSE;
}

// The row's folder (a subfolder; installDir itself was chosen by the user)
// and the row's name may not be links: nothing is written through them.
static bool rowPlaceIsSafe(int row) {
    const int slot = manifestRowFolder(row);
    char folder[COPY_PATH_SIZE];
    if (slot >= 0 && (!folderOfSlot(folder, slot) || isLinkEntry(folder))) return false;
    return !isLinkEntry(setup.copyTo);
}

bool placeCopyRow(int row) {
    std::memset(setup.copyFrom, 0, sizeof setup.copyFrom);
    std::memset(setup.copyTo, 0, sizeof setup.copyTo);
    std::memset(setup.copyTemporary, 0, sizeof setup.copyTemporary);
    // sourceDir and installDir hold at most 1999 characters and a slot 39, so
    // the joins always fit the 2200-byte buffers; a refusal is still a failure.
    if (!manifestSourcePath(setup.copyFrom, sizeof setup.copyFrom, setup.sourceDir, row)) return false;
    if (rowFromResource(row) && !extractPayload(row)) return false;
    if (!manifestDestinationPath(setup.copyTo, sizeof setup.copyTo, setup.installDir, row)) return false;
    if (!rowPlaceIsSafe(row)) {
        if (rowIsExpanded(row)) DeleteFileA(setup.copyFrom);
        return false;
    }
    bool placed = rowIsExpanded(row) ? expandRow(row) : copyRow(row);
    if (placed) clearReadOnly(setup.copyTemporary);
    placed = placed && placedBytesMatch(row) && keepEarlierFile(row) && journalPlacedRow(row) &&
             giveSpareItsName(setup.copyTemporary, setup.copyTo);
    if (placed) {
        setup.rowPlaced[row] = 1;
        logEvent("Placed %s (%lu bytes, CRC-32 %08x)", setup.copyTo, static_cast<unsigned long>(placedBytes[row].size),
                 static_cast<unsigned>(placedBytes[row].crc32));
    } else if (setup.copyTemporary[0]) {
        // The report gives the error of the step that failed, not the clean-up's.
        const DWORD error = GetLastError();
        removeFile(setup.copyTemporary);
        SetLastError(error);
    }
    return placed;
}

// ---- the end of the copy ------------------------------------------------------

bool finishCopy() {
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        if (!setup.rowPlaced[row]) continue;
        std::memset(setup.copyFrom, 0, sizeof setup.copyFrom);
        std::memset(setup.copyTo, 0, sizeof setup.copyTo);
        manifestSourcePath(setup.copyFrom, sizeof setup.copyFrom, setup.sourceDir, row);
        manifestDestinationPath(setup.copyTo, sizeof setup.copyTo, setup.installDir, row);
        HANDLE file = openFile(setup.copyTo, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
        const bool flushed = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        if (!flushed) return false;
    }
    removePayloadFolder();
    return true;
}

void rollBackCopy() {
    // The page's cancel and the closing step both roll back: the second call,
    // with nothing journaled since, neither undoes nor warns again.
    static bool rolledBack = false;
    static unsigned appendsAtRollBack = 0;
    if (rolledBack && journalAppends() == appendsAtRollBack) return;
    logEvent("Rolling back");
    // A list of its own: messageText may hold the report of the failure.
    static char unremoved[MESSAGE_TEXT_SIZE];
    copyText(unremoved, UNREMOVED_FILES_HEADING);
    bool anyLeft = false;
    if (journalLength() > 0 && journalComplete()) {
        settleCompleteJournal();
    } else if (journalLength() > 0) {
        anyLeft = !undoJournal(unremoved, sizeof unremoved);
    }
    clearRecord();
    setup.madeFolders = 0;
    setup.madeParents = 0;
    removePayloadFolder();
    rolledBack = true;
    appendsAtRollBack = journalAppends();
    if (anyLeft) logEvent("%s", unremoved);
    if (anyLeft && !setup.silent) {
        HWND owner = GetActiveWindow();
        const char *caption = setup.runOutcome == RUN_FAILED ? "Setup error" : "Setup canceled";
        MessageBoxA(owner ? owner : setup.mainWindow, unremoved, caption, MB_OK | MB_ICONWARNING);
    }
}

bool keepEarlierLink(const char *linkPath, const char *folder, int row) {
    if (!isPlainFile(linkPath) || journalNames(JOURNAL_LINK, linkPath)) return true;
    uint32_t size = 0, crc = 0;
    if (!measureFile(linkPath, &size, &crc)) return false;
    for (int attempt = 0; attempt < SPARE_ATTEMPTS; ++attempt) {
        char backup[COPY_PATH_SIZE];
        if (!manifestSparePath(backup, sizeof backup, folder, row, spareNonceSource(), SPARE_BACKUP)) return false;
        if (!nameIsFree(backup)) continue;
        if (!appendJournalPath(JOURNAL_ASIDE, linkPath, backup, size, crc)) return false;
        if (MoveFileA(linkPath, backup)) {
            logEvent("Kept the earlier %s as %s", linkPath, backup);
            return true;
        }
        const DWORD error = GetLastError();
        dropLastJournalEntry();  // the backup name is somebody else's, or nothing was moved
        if (!nameTaken(error)) return false;
    }
    return false;
}

void commitPlacedRows() {
    // The record of the installation is written before the journal says the
    // run is complete; only then may what was kept aside go.
    writeInstallRecord();
    appendJournalPath(JOURNAL_COMPLETE, "");
    settleCompleteJournal();
    clearRecord();
}
