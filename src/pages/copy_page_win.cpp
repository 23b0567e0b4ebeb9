// The copy page: its tables and procedure, and the tick that places one
// manifest row per event of the main window's repeating STEP_COPY_NEXT timer.
// The row's work and the flush run on the copy's worker thread; the page
// answers its messages meanwhile, and the next row starts at the next tick.
#include <windows.h>

#include "install/copy_step.h"
#include "install/copy_step_win.h"
#include "install/copy_worker_win.h"
#include "install/manifest.h"
#include "install/progress_bar_win.h"
#include "res/resource.h"
#include "shell/cancel_question_win.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "shell/run_options_win.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/text.h"

static constexpr int32_t PROGRESS_STEPS = MANIFEST_ROWS - 1;

// The copy line while every placed file goes to the disk, which a slow
// destination (a stick, a share) makes the longest wait of the copy.
static const char FINISHING_LINE[] = "FINISHING: writing the files to the disk";

// ---- the page's tables; its progress static keeps its own colour --------------

static const CommandEntry copyCommands[] = {
    {IDCANCEL, onCopyCancel},
};
static constexpr CommandMap copyCommandMap = makeCommandMap(copyCommands, DEFAULT_NONE);
static const MessageEntry copyMessages[] = {
    {WM_COMMAND, commandsOf<copyCommandMap>},
    {WM_INITDIALOG, initCopyPage},
    {WM_PAINT, paintPageFrame},
    {WM_CTLCOLOREDIT, colorPageControl},
};
static constexpr MessageMap copyMessageMap = makeMessageMap(copyMessages, DEFAULT_NONE);

INT_PTR CALLBACK copyDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(copyMessageMap, dialog, message, first, second);
}

// ---- the page ------------------------------------------------------------------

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
    beginCopy();
    armStep(STEP_COPY_NEXT, COPY_TICK_MS);
    return 1;
}

LRESULT onCopyCancel(HWND page, WORD, WORD, LPARAM) {
    if (!takesClick(page)) return 1;
    // The question waits for the next tick, so a row is never cut in half.
    setup.cancelRequested = 1;
    return 1;
}

// The report names the row as it stood when it failed; the machine is put
// back as it was before the report is shown.
static void reportCopyFailure() {
    logCopyFailure();
    killCurrentStep();
    setup.runOutcome = RUN_FAILED;  // the roll-back's warning is captioned as the failure it follows
    rollBackCopy();
    formatCopyFailure(setup.messageText, sizeof setup.messageText, setup.copyFrom, setup.copyTo);
    MessageBoxA(setup.copyPage, setup.messageText, "Error", MB_OK | MB_ICONERROR);
    EndDialog(setup.copyPage, 0);
    armStep(STEP_FAILED, STEP_PERIOD_MS);
}

static void askToCancel() {
    if (askToCancelPage(setup.copyPage, CANCEL_AND_REMOVE, rollBackCopy)) return;
    // Declined: copying goes on, one row every slow tick.
    armStep(STEP_COPY_NEXT, COPY_SLOW_TICK_MS);
    setup.cancelRequested = 0;
}

void copyNextFile() {
    if (setup.copyBusy || setup.cancelRequested) {
        // A row under way is never cut: the question waits for the tick after it.
        if (setup.cancelRequested == 1 && !setup.copyBusy) askToCancel();
        return;
    }
    if (setup.copyIndex >= MANIFEST_ROWS) {
        releaseProgressBar();
        killCurrentStep();
        SetDlgItemTextA(setup.copyPage, IDC_COPY_LINE, FINISHING_LINE);
        setup.copyBusy = 1;
        const bool flushed = finishCopyOnWorker();
        setup.copyBusy = 0;
        if (!flushed) {
            reportCopyFailure();
            return;
        }
        // Cancel pressed while the files went to the disk is asked now; No finishes.
        if (setup.cancelRequested && askToCancelPage(setup.copyPage, CANCEL_AND_REMOVE, rollBackCopy)) return;
        setup.cancelRequested = 0;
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
    const bool placed = placeRowOnWorker(row);
    setup.copyBusy = 0;
    if (placed) {
        setup.copyIndex = row + 1;
    } else {
        reportCopyFailure();
    }
}
