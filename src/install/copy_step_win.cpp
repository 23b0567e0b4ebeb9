// The copy engine on the platform: spare names, exclusive creation, the
// checks for links, backups of replaced files, the roll-back and the commit.
#include "install/copy_step_win.h"

#include <cstring>

#include "install/copy_step.h"
#include "install/crc32.h"
#include "install/link_check_win.h"
#include "install/manifest.h"
#include "state/file_gone_win.h"
#include "state/lead_bytes.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/system_dlls_win.h"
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
    if (setup.payloadFolder[0]) return true;
    char tempDir[MAX_PATH + 1] = {};
    const DWORD tempLength = GetTempPathA(sizeof tempDir, tempDir);
    if (tempLength == 0 || tempLength >= sizeof tempDir) return false;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char folder[COPY_PATH_SIZE];
        if (!formatText(folder, "%s%s%lu.%u", tempDir, PAYLOAD_FOLDER_PREFIX, GetCurrentProcessId(), attempt))
            return false;
        if (CreateDirectoryA(folder, nullptr)) return copyText(setup.payloadFolder, folder);
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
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

static bool processRuns(uint32_t pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // refused access: it runs
    DWORD code = 0;
    const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// The payload folders of setups that ended without removing them. A folder
// of another name, of a running process, or that is a link stays.
static void removeEndedPayloadFolders() {
    char tempDir[MAX_PATH + 1] = {};
    const DWORD tempLength = GetTempPathA(sizeof tempDir, tempDir);
    if (tempLength == 0 || tempLength >= sizeof tempDir) return;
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

// ---- spare files in the installation ------------------------------------------

// installDir, or installDir with a subfolder slot.
static bool folderOfSlot(char (&folder)[COPY_PATH_SIZE], int slot) {
    if (slot < 0) return copyText(folder, setup.installDir);
    return manifestSubfolderPath(folder, sizeof folder, setup.installDir, slot);
}

enum SpareHandling { SPARES_AT_START, SPARES_AT_COMMIT };

// The spare row files in the installation's three folders. At the start the
// temporary ones an ended run left go, and its backups are taken up, one per
// row, as this run's: they hold the installation from before that run. At the
// commit every spare file goes. A folder that is a link is not looked into,
// and a link at a spare name stays where it is.
static void handleSpareFiles(SpareHandling handling) {
    for (int slot = -1; slot < SUBFOLDER_COUNT; ++slot) {
        char folder[COPY_PATH_SIZE], pattern[COPY_PATH_SIZE];
        if (!folderOfSlot(folder, slot) || (slot >= 0 && isLinkEntry(folder))) continue;
        if (!formatText(pattern, "%s\\~qs*", folder)) continue;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern, &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            SpareKind kind;
            const int row = spareNameRow(found.cFileName, &kind);
            if (row < 0 || manifestRowFolder(row) != slot || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            char path[COPY_PATH_SIZE];
            if (!formatText(path, "%s\\%s", folder, found.cFileName)) continue;
            if (handling == SPARES_AT_START && kind == SPARE_BACKUP) {
                // Only a plain file can hold an earlier installation's file.
                const DWORD attributes = GetFileAttributesA(path);
                const bool plainFile = attributes != INVALID_FILE_ATTRIBUTES &&
                                       !(attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLinkEntry(path);
                if (setup.rowBackupNonce[row] < 0 && plainFile)
                    setup.rowBackupNonce[row] = int32_t(spareNameNonce(found.cFileName));
                continue;
            }
            removeFile(path);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
}

static bool backupPath(char (&path)[COPY_PATH_SIZE], int row) {
    return setup.rowBackupNonce[row] >= 0 &&
           manifestSparePath(path, sizeof path, setup.installDir, row, uint32_t(setup.rowBackupNonce[row]), SPARE_BACKUP);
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
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    static const uint32_t madeBits[SUBFOLDER_COUNT] = {MADE_PAGES_FOLDER, MADE_AUDIO_FOLDER};
    setup.madeFolders &= ~(MADE_PAGES_FOLDER | MADE_AUDIO_FOLDER);
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot) {
        char folder[COPY_PATH_SIZE];
        // A folder that exists already is no error: installing again is allowed.
        if (manifestSubfolderPath(folder, sizeof folder, setup.installDir, slot) && CreateDirectoryA(folder, &security))
            setup.madeFolders |= madeBits[slot];
    }
    handleSpareFiles(SPARES_AT_START);
}

// ---- one row ---------------------------------------------------------------

static bool fileSizeIs(HANDLE file, DWORD size) {
    return SetFilePointer(file, 0, nullptr, FILE_CURRENT) == size && GetFileSize(file, nullptr) == size;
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
    HMODULE module = GetModuleHandleA(nullptr);
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) return false;
    const void *bytes = LockResource(loaded);
    if (!bytes) return false;
    const DWORD size = SizeofResource(module, resource);
    if (!isLinkEntry(setup.copyFrom)) DeleteFileA(setup.copyFrom);
    if (writePayloadFile(setup.copyFrom, bytes, size)) return true;

    char tempPath[COPY_PATH_SIZE] = {};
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
                             SPARE_TEMPORARY);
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
        drawSpareNonce();
    }
    return false;
}

// Reads the row's temporary file back: it must hold exactly the bytes the
// manifest records for the row.
static bool placedBytesMatch(int row) {
    static unsigned char readBack[64 * 1024];
    HANDLE file = openFile(setup.copyTemporary, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    uint32_t crc = CRC32_START;
    uint32_t total = 0;
    bool read = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, readBack, sizeof readBack, &got, nullptr)) read = false;
        if (!read || got == 0) break;
        crc = crc32Update(crc, readBack, got);
        total += got;
        if (total > placedBytes[row].size) break;
    }
    CloseHandle(file);
    return read && total == placedBytes[row].size && crc == placedBytes[row].crc32;
}

// The earlier file of the row's name is renamed aside to its backup name (a
// rename keeps its bytes and attributes and never writes into it). A row that
// has a backup already, taken up from an interrupted run, keeps that one: the
// file at the name is that run's, and the new file replaces it.
static bool keepEarlierFile(int row) {
    const DWORD attributes = GetFileAttributesA(setup.copyTo);
    if (attributes == INVALID_FILE_ATTRIBUTES) return isGoneError(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (setup.rowBackupNonce[row] >= 0) {
        clearReadOnly(setup.copyTo);
        return true;
    }
    for (int attempt = 0; attempt < SPARE_ATTEMPTS; ++attempt) {
        char backup[COPY_PATH_SIZE];
        if (!manifestSparePath(backup, sizeof backup, setup.installDir, row, setup.spareNonce, SPARE_BACKUP)) return false;
        // A backup name that is taken is not renamed onto; a rename that
        // finds the name taken after all (a dangling link) tries another.
        const bool taken = GetFileAttributesA(backup) != INVALID_FILE_ATTRIBUTES || !isGoneError(GetLastError());
        if (!taken) {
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

// The checked file takes the row's name. The NT family replaces a file still
// at the name in one step (MoveFileExA through the loader's table); the 95
// family has no replacing rename, so such a file is deleted first, and its
// backup makes the gap harmless.
static bool giveTemporaryItsName() {
    if (!isWindows95Family(GetVersion()))
        return systemDll::MoveFileExA(setup.copyTemporary, setup.copyTo, MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!isLinkEntry(setup.copyTo) && !DeleteFileA(setup.copyTo) && !isGoneError(GetLastError())) return false;
    return MoveFileA(setup.copyTemporary, setup.copyTo) != FALSE;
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
    placed = placed && placedBytesMatch(row) && keepEarlierFile(row) && giveTemporaryItsName();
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

// installDir's parent, cut at its last separator (never at a trail byte).
static bool cutLastFolder(char *path) {
    char *separator = lastSeparator(path);
    if (!separator || separator - path < 3) return false;
    *separator = 0;
    return true;
}

void rollBackCopy() {
    logEvent("Rolling back");
    // A list of its own: messageText may hold the report of the failure.
    static char unremoved[MESSAGE_TEXT_SIZE];
    copyText(unremoved, UNREMOVED_FILES_HEADING);
    bool anyLeft = false;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        char path[COPY_PATH_SIZE], backup[COPY_PATH_SIZE];
        const bool hasBackup = backupPath(backup, row);
        if (!setup.rowPlaced[row] && !hasBackup) continue;
        if (!manifestDestinationPath(path, sizeof path, setup.installDir, row)) continue;
        // This run's file (or an interrupted run's, where a backup was taken
        // up) goes first, so that the earlier file gets its name back.
        if (!removeFile(path)) {
            listUnremovedFile(unremoved, sizeof unremoved, path);
            anyLeft = true;
            continue;  // its backup stays, and a later run puts it back
        }
        if (hasBackup && (isLinkEntry(backup) || !MoveFileA(backup, path))) {
            listUnremovedFile(unremoved, sizeof unremoved, backup);
            anyLeft = true;
        } else {
            logEvent(hasBackup ? "Put back the earlier %s" : "Removed %s", path);
        }
    }
    clearRecord();
    static const uint32_t slotBits[SUBFOLDER_COUNT] = {MADE_PAGES_FOLDER, MADE_AUDIO_FOLDER};
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot) {
        char folder[COPY_PATH_SIZE];
        if ((setup.madeFolders & slotBits[slot]) && folderOfSlot(folder, slot) && removeFolder(folder))
            setup.madeFolders &= ~slotBits[slot];
    }
    if ((setup.madeFolders & MADE_INSTALL_DIR) && removeFolder(setup.installDir)) {
        setup.madeFolders &= ~MADE_INSTALL_DIR;
        char parent[COPY_PATH_SIZE];
        copyText(parent, setup.installDir);
        for (; setup.madeParents > 0 && cutLastFolder(parent) && removeFolder(parent); --setup.madeParents) {
        }
    }
    removePayloadFolder();
    if (anyLeft) logEvent("%s", unremoved);
    if (anyLeft && !setup.silent) {
        HWND owner = GetActiveWindow();
        MessageBoxA(owner ? owner : setup.mainWindow, unremoved, "Setup canceled", MB_OK | MB_ICONWARNING);
    }
}

void commitPlacedRows() {
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        char backup[COPY_PATH_SIZE];
        if (backupPath(backup, row)) removeFile(backup);
    }
    clearRecord();
    // Backups beside those this run took up, which more than one interrupted run may leave.
    handleSpareFiles(SPARES_AT_COMMIT);
}
