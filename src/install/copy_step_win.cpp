// The copy page and the copy step: one manifest row per tick of the main
// window's repeating STEP_COPY_NEXT timer, under the self-drawn progress bar.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "install/copy_step.h"
#include "install/manifest.h"
#include "install/progress_bar_win.h"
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
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot) {
        char folder[COPY_PATH_SIZE];
        // A folder that exists already is no error: installing again is allowed.
        if (manifestSubfolderPath(folder, sizeof folder, setup.installDir, slot)) CreateDirectoryA(folder, &security);
    }
    armStep(STEP_COPY_NEXT, COPY_TICK_MS);
    return 1;
}

LRESULT onCopyCancel(HWND, WORD, WORD, LPARAM) {
    // The question waits for the next tick, so a row is never cut in half.
    setup.cancelRequested = 1;
    return 1;
}

static void reportCopyFailure() {
    killCurrentStep();
    formatCopyFailure(setup.messageText, sizeof setup.messageText, setup.copyFrom, setup.copyTo);
    MessageBoxA(setup.copyPage, setup.messageText, "Error", MB_OK | MB_ICONERROR);
    EndDialog(setup.copyPage, 0);
    armStep(STEP_FAILED, STEP_PERIOD_MS);
}

// Writes the row's payload resource to path in one write. A file left short
// by a failed write is removed, so that it is never copied as if whole.
static bool writePayloadFile(const char *path, const void *bytes, DWORD size) {
    FILE *file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    DeleteFileA(path);
    return false;
}

// A payload row first becomes a file: the resource is written into the source
// directory, or, when the medium cannot be written (a CD-ROM), in the
// user's temporary directory, and copyFrom names the file that was made.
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

    char tempDir[MAX_PATH + 1] = {};
    const DWORD tempLength = GetTempPathA(sizeof tempDir, tempDir);
    if (tempLength == 0 || tempLength >= sizeof tempDir) return false;
    char tempPath[COPY_PATH_SIZE] = {};
    if (!manifestSourcePath(tempPath, sizeof tempPath, tempDir, row)) return false;
    if (!writePayloadFile(tempPath, bytes, size)) return false;  // the report names the medium's path
    std::memset(setup.copyFrom, 0, sizeof setup.copyFrom);
    copyText(setup.copyFrom, tempPath);
    return true;
}

// The expansion; the source file written from the resource goes afterwards,
// whether or not the expansion worked.
static bool expandRow() {
    OFSTRUCT sourceRecord = {};
    OFSTRUCT destinationRecord = {};
    bool expanded = false;
    const INT source = LZOpenFileA(setup.copyFrom, &sourceRecord, OF_READ);
    if (source >= 0) {
        const INT destination = LZOpenFileA(setup.copyTo, &destinationRecord, OF_CREATE | OF_WRITE);
        // A destination that cannot be created (a directory of that name, a
        // file that cannot be replaced) makes the platform create the name
        // with its last character replaced by "_" instead: that file is no
        // placed row, so it goes and the row fails.
        const bool elsewhere = destination >= 0 && lstrcmpiA(destinationRecord.szPathName, setup.copyTo) != 0;
        if (destination >= 0 && !elsewhere) expanded = LZCopy(source, destination) >= 0;
        if (destination >= 0) LZClose(destination);
        if (elsewhere) DeleteFileA(destinationRecord.szPathName);
        LZClose(source);
    }
    DeleteFileA(setup.copyFrom);
    return expanded;
}

static bool placeRow(int row) {
    std::memset(setup.copyFrom, 0, sizeof setup.copyFrom);
    std::memset(setup.copyTo, 0, sizeof setup.copyTo);
    // sourceDir and installDir hold at most 1999 characters and a slot 39, so
    // the joins always fit the 2200-byte buffers; a refusal is still a failure.
    if (!manifestSourcePath(setup.copyFrom, sizeof setup.copyFrom, setup.sourceDir, row)) return false;
    if (rowFromResource(row) && !extractPayload(row)) return false;
    if (!manifestDestinationPath(setup.copyTo, sizeof setup.copyTo, setup.installDir, row)) return false;
    if (!rowIsExpanded(row)) return CopyFileA(setup.copyFrom, setup.copyTo, FALSE) != FALSE;
    return expandRow();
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

static void askToCancel() {
    // No tick may start while the question is open.
    killCurrentStep();
    if (MessageBoxA(setup.copyPage,
                    "Are you sure you want to cancel the setup?\nAll installed files will be removed.", "Question",
                    MB_YESNO | MB_ICONQUESTION) == IDYES) {
        removePlacedFiles();
        EndDialog(setup.copyPage, 0);
        armStep(STEP_CANCELLED, STEP_PERIOD_MS);
        return;
    }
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
