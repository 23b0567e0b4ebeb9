// The step sequencer: the main window's timers name the next step, and the
// WM_TIMER handler performs it.
#include <windows.h>

#include "install/copy_step_win.h"
#include "product_details.h"
#include "shell/handlers.h"
#include "shell/run_options_win.h"
#include "state/setup_state.h"

static const char FAILURE_TEXT[] =
    "An error was ocured.\nYou can send me an email on: " DESCRIBED_SUPPORT
    "\nwith your error message for a instruction how to setup this progam";

struct ClosingMessage {
    unsigned step;
    const char *text;
    const char *caption;
    UINT type;
};

static const ClosingMessage closingMessages[] = {
    {STEP_DONE, DESCRIBED_NAME " software was successfully installed", "Setup", MB_OK | MB_ICONINFORMATION},
    {STEP_FAILED, FAILURE_TEXT, "Setup error", MB_OK | MB_ICONEXCLAMATION},
    {STEP_CANCELLED, "Program will exit", "Setup canceled", MB_OK | MB_ICONEXCLAMATION},
};

// A step happens once: the timer that fired is killed, whichever timer
// currentTimer names, and the current one with it.
static void killFiredStep(WPARAM fired) {
    KillTimer(setup.mainWindow, fired);
    killCurrentStep();
}

LRESULT onStepTimer(HWND, UINT, WPARAM first, LPARAM) {
    // Once the run is closing, a step that was still under way (a timer event
    // taken before its timer died) opens nothing and shows no second message.
    if (setup.closing) return 0;
    switch (first) {
    case STEP_AGREEMENT:
        killFiredStep(first);
        showAgreementPage(setup.mainWindow);
        return 0;
    case STEP_DESTINATION:
        killFiredStep(first);
        showDestinationPage(setup.mainWindow);
        return 0;
    case STEP_COPY:
        killFiredStep(first);
        showCopyPage(setup.mainWindow);
        return 0;
    case STEP_SILENT:
        killFiredStep(first);
        startSilentRun();
        return 0;
    case STEP_SILENT_COPY:
        // Repeats like STEP_COPY_NEXT: the silent run kills it itself.
        silentCopyNext();
        return 0;
    case STEP_COPY_NEXT:
        // This timer repeats: the copy step kills it itself.
        copyNextFile();
        return 0;
    default:
        break;
    }
    for (const ClosingMessage &closing : closingMessages) {
        if (closing.step != first) continue;
        // No step is pending while the closing message is up.
        killFiredStep(first);
        setup.closing = 1;
        // Whatever page ended the run, a cancel or a failure takes back what the
        // journal names (this run's changes and those of an ended run it
        // continued) before the message says so; a second roll-back does nothing.
        if (first == STEP_DONE) {
            setup.runOutcome = RUN_INSTALLED;
        } else {
            if (setup.runOutcome == RUN_GOING) setup.runOutcome = first == STEP_FAILED ? RUN_FAILED : RUN_CANCELLED;
            rollBackCopy();
        }
        // The ending is logged last, after the roll-back.
        decideExitCode(first);
        if (setup.silent) {
            DestroyWindow(setup.mainWindow);
            return 0;
        }
        // The shell's folder window, opened by "Finnish", may have taken the
        // foreground: the closing message takes it, so that it is in front and
        // has the keys (and takes it back if that window comes later).
        MessageBoxA(setup.mainWindow, closing.text, closing.caption, closing.type | MB_SETFOREGROUND);
        DestroyWindow(setup.mainWindow);
        return 0;
    }
    return 0;
}

// The shell opens the folder of "Finnish" in its own time, on a loaded machine
// after the warning or the closing message has come up, and its window takes
// the foreground as it opens. Whenever the setup loses the foreground while
// one of those messages is up, the message takes it back: whichever comes
// first, the message stays in front and keeps the keys. (Where the system
// keeps the foreground for a window the user turned to, it refuses the call.)
LRESULT onSetupDeactivated(HWND window, UINT message, WPARAM active, LPARAM second) {
    // Taken back once the change of foreground is over, not inside it.
    if (!active && setup.shellFolderOpened) PostMessageA(window, TAKE_FRONT_BACK, 0, 0);
    return DefWindowProcA(window, message, active, second);
}

// The message: the first of the main window's visible, enabled popups in
// the order of the windows on the screen (a message is above the page under it).
static BOOL CALLBACK findMessage(HWND window, LPARAM found) {
    if (GetWindow(window, GW_OWNER) != setup.mainWindow || !IsWindowVisible(window) || !IsWindowEnabled(window))
        return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

LRESULT onTakeFrontBack(HWND window, UINT, WPARAM, LPARAM) {
    // A message of the setup is up: the main window is disabled under it.
    if (IsWindowEnabled(window)) return 0;
    HWND message = nullptr;
    EnumWindows(findMessage, reinterpret_cast<LPARAM>(&message));
    if (message && GetForegroundWindow() != message) SetForegroundWindow(message);
    return 0;
}
