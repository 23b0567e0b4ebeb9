// The copy page and the copy step: one manifest row per tick of the main
// window's repeating STEP_COPY_NEXT timer, under the self-drawn progress bar.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "install/copy_step.h"
#include "install/crc32.h"
#include "install/manifest.h"
#include "install/progress_bar_win.h"
#include "shell/cancel_question_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "state/setup_state.h"
#include "state/text.h"

static constexpr int32_t PROGRESS_STEPS = MANIFEST_ROWS - 1;

INT_PTR showCopyPage(HWND owner) {
    DialogBoxParamA(setup.instance, "IDD_COPY", owner, copyDialogProc, 0);
    return 0;
}

LRESULT initCopyPage(HWND page, UINT, WPARAM, LPARAM) {
    setup.progressStatic = GetDlgItem(page, IDC_PROGRESS);
    setup.copyPage = page;
    setup.copyIndex = 0;
    setup.copyBusy = 0;
    setup.cancelRequested = 0;
    setup.payloadFolder[0] = 0;
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot) {
        char folder[COPY_PATH_SIZE];
        // A folder that exists already is no error: installing again is allowed.
        const uint32_t made = slot == 0 ? MADE_PAGES_FOLDER : MADE_AUDIO_FOLDER;
        setup.madeFolders &= ~made;
        if (manifestSubfolderPath(folder, sizeof folder, setup.installDir, slot) && CreateDirectoryA(folder, &security))
            setup.madeFolders |= made;
    }
    armStep(STEP_COPY_NEXT, COPY_TICK_MS);
    return 1;
}

LRESULT onCopyCancel(HWND page, WORD, WORD, LPARAM) {
    if (!takesClick(page)) return 1;
    // The question waits for the next tick, so a row is never cut in half.
    setup.cancelRequested = 1;
    return 1;
}

// The setup's own folder in the temporary directory, for the payload files
// that the medium cannot take whole (read-only or full); made with a unique
// name, so that no other program's file is overwritten there, and removed
// with its files however the copy ends.
static bool makePayloadFolder() {
    if (setup.payloadFolder[0]) return true;
    char tempDir[MAX_PATH + 1] = {};
    const DWORD tempLength = GetTempPathA(sizeof tempDir, tempDir);
    if (tempLength == 0 || tempLength >= sizeof tempDir) return false;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char folder[COPY_PATH_SIZE];
        if (!formatText(folder, "%sQueltSetup.%lu.%u", tempDir, GetCurrentProcessId(), attempt)) return false;
        if (CreateDirectoryA(folder, nullptr)) return copyText(setup.payloadFolder, folder);
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

static void removePayloadFolder() {
    if (!setup.payloadFolder[0]) return;
    char pattern[COPY_PATH_SIZE];
    if (formatText(pattern, "%s\\*", setup.payloadFolder)) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern, &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                char path[COPY_PATH_SIZE];
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                if (formatText(path, "%s\\%s", setup.payloadFolder, found.cFileName)) DeleteFileA(path);
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
    }
    RemoveDirectoryA(setup.payloadFolder);
    setup.payloadFolder[0] = 0;
}

static void reportCopyFailure() {
    killCurrentStep();
    removePayloadFolder();
    formatCopyFailure(setup.messageText, sizeof setup.messageText, setup.copyFrom, setup.copyTo);
    MessageBoxA(setup.copyPage, setup.messageText, "Error", MB_OK | MB_ICONERROR);
    EndDialog(setup.copyPage, 0);
    armStep(STEP_FAILED, STEP_PERIOD_MS);
}

static HANDLE openFile(const char *path, DWORD access, DWORD sharing, DWORD disposition) {
    return CreateFileA(path, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

static bool fileSizeIs(const char *path, DWORD size) {
    HANDLE file = openFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD found = GetFileSize(file, nullptr);
    CloseHandle(file);
    return found == size;
}

// Writes the row's payload resource to path in one write. It counts as
// written only when every byte is confirmed: on a full drive small writes are
// kept in the stream and only the flush reports that they never arrived, so
// the flush is checked and the size looked at afterwards. A short file is
// removed, so that it is never copied as if whole.
static bool writePayloadFile(const char *path, const void *bytes, DWORD size) {
    FILE *file = std::fopen(path, "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes, 1, size, file) == size;
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && fileSizeIs(path, size)) return true;
    DeleteFileA(path);
    return false;
}

// A payload row first becomes a file: the resource is written into the source
// directory, or, when the medium cannot take it whole (a CD-ROM, a full
// drive), into the setup's own temporary folder, and copyFrom names the file
// that was made.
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
    if (writePayloadFile(setup.copyFrom, bytes, size)) return true;

    char tempPath[COPY_PATH_SIZE] = {};
    if (!makePayloadFolder() || !manifestSourcePath(tempPath, sizeof tempPath, setup.payloadFolder, row)) return false;
    if (!writePayloadFile(tempPath, bytes, size)) return false;  // the report names the medium's path
    std::memset(setup.copyFrom, 0, sizeof setup.copyFrom);
    copyText(setup.copyFrom, tempPath);
    return true;
}

// The expansion into the row's temporary file. The LZ functions work over
// handles of the file functions, which take every path they can (the LZ open
// keeps its path in a record of 128 characters). The source file written from
// the resource goes afterwards, whether or not the expansion worked.
static bool expandRow() {
    bool expanded = false;
    HANDLE sourceFile = openFile(setup.copyFrom, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (sourceFile != INVALID_HANDLE_VALUE) {
        const INT source = LZInit(static_cast<HFILE>(reinterpret_cast<INT_PTR>(sourceFile)));
        if (source < 0) {
            CloseHandle(sourceFile);  // a refused header leaves the handle with the caller
        } else {
            HANDLE destinationFile = openFile(setup.copyTemporary, GENERIC_WRITE, 0, CREATE_ALWAYS);
            if (destinationFile != INVALID_HANDLE_VALUE) {
                const INT destination = static_cast<HFILE>(reinterpret_cast<INT_PTR>(destinationFile));
                expanded = LZCopy(source, destination) >= 0;
                LZClose(destination);
            }
            LZClose(source);
        }
    }
    DeleteFileA(setup.copyFrom);
    return expanded;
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

// The checked file takes the row's name. The 95 family has no replacing
// rename: an earlier file of that name is deleted first. One that cannot be
// deleted (held open by a running program) stays as it was.
static bool giveTemporaryItsName() {
    if (!DeleteFileA(setup.copyTo)) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    }
    return MoveFileA(setup.copyTemporary, setup.copyTo) != FALSE;
}

static bool placeRow(int row) {
    std::memset(setup.copyFrom, 0, sizeof setup.copyFrom);
    std::memset(setup.copyTo, 0, sizeof setup.copyTo);
    std::memset(setup.copyTemporary, 0, sizeof setup.copyTemporary);
    // sourceDir and installDir hold at most 1999 characters and a slot 39, so
    // the joins always fit the 2200-byte buffers; a refusal is still a failure.
    if (!manifestSourcePath(setup.copyFrom, sizeof setup.copyFrom, setup.sourceDir, row)) return false;
    if (rowFromResource(row) && !extractPayload(row)) return false;
    if (!manifestDestinationPath(setup.copyTo, sizeof setup.copyTo, setup.installDir, row)) return false;
    if (!manifestSparePath(setup.copyTemporary, sizeof setup.copyTemporary, setup.installDir, row, 0, SPARE_TEMPORARY)) return false;
    bool placed = rowIsExpanded(row) ? expandRow() : CopyFileA(setup.copyFrom, setup.copyTemporary, FALSE) != FALSE;
    placed = placed && placedBytesMatch(row) && giveTemporaryItsName();
    if (!placed) DeleteFileA(setup.copyTemporary);
    return placed;
}

// Yes to the cancel question: the files placed so far go. Files that are
// there but cannot be deleted are named in one warning.
static void removePlacedFiles() {
    copyText(setup.messageText, UNREMOVED_FILES_HEADING);
    bool anyLeft = false;
    for (int row = 0; row < setup.copyIndex && row < MANIFEST_ROWS; ++row) {
        char path[COPY_PATH_SIZE];
        if (!manifestDestinationPath(path, sizeof path, setup.installDir, row)) continue;
        if (DeleteFileA(path)) continue;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;  // gone already
        listUnremovedFile(setup.messageText, sizeof setup.messageText, path);
        anyLeft = true;
    }
    if (anyLeft) MessageBoxA(setup.copyPage, setup.messageText, "Setup canceled", MB_OK | MB_ICONWARNING);
}

static void removeWhatWasCopied() {
    removePlacedFiles();
    removePayloadFolder();
}

static void askToCancel() {
    if (askToCancelPage(setup.copyPage, CANCEL_AND_REMOVE, removeWhatWasCopied)) return;
    // Declined: copying goes on, one row every slow tick.
    armStep(STEP_COPY_NEXT, COPY_SLOW_TICK_MS);
    setup.cancelRequested = 0;
}

void copyNextFile() {
    if (setup.copyBusy || setup.cancelRequested) {
        if (setup.cancelRequested == 1) askToCancel();
        return;
    }
    if (setup.copyIndex >= MANIFEST_ROWS) {
        releaseProgressBar();
        killCurrentStep();
        removePayloadFolder();
        EndDialog(setup.copyPage, 0);
        // The shortcut page runs its whole modal life inside this tick.
        showShortcutPage(setup.mainWindow);
        return;
    }
    const int row = setup.copyIndex;
    setup.copyBusy = 1;
    if (row == 0) initProgressBar(PROGRESS_STEPS);
    formatText(setup.copyLine, COPY_LINE_FORMAT, sourceName[row], destinationPath[row]);
    SetDlgItemTextA(setup.copyPage, IDC_COPY_LINE, setup.copyLine);
    advanceProgressBar();
    if (placeRow(row)) {
        setup.copyIndex = row + 1;
    } else {
        reportCopyFailure();
    }
    setup.copyBusy = 0;
}
