// The entry point and the main window: the source directory, the class
// "SETUP", the full-screen captioned popup and the message loop.
#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"
#include "install/run_journal.h"
#include "install/run_journal_win.h"
#include "shell/backdrop_win.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "shell/run_options_win.h"
#include "shell/startup.h"
#include "shell/startup_win.h"
#include "install/copy_step_win.h"
#include "state/exit_codes.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/system_dlls_win.h"
#include "state/text.h"

static const DWORD MAIN_WINDOW_STYLE = 0x90CA0000;  // popup, visible, caption, system menu, minimise box
static const char NO_WINDOW_FORMAT[] = "Setup cannot open its window (%s).\n\nSetup cannot continue.";

// The window class or the main window could not be made (no desktop to put it
// on, say): the user who started the program is told so rather than seeing
// nothing, and the log says the same with the system's error.
static int endWithoutWindow(const char *what) {
    const unsigned long error = GetLastError();
    static char why[96];
    formatText(why, "%s, system error %lu", what, error);
    formatText(setup.messageText, NO_WINDOW_FORMAT, why);
    if (!setup.silent && !showSetupBox(setup.messageText, MB_ICONERROR)) {
        logEvent("No message box could be shown either: system error %lu", GetLastError());
    }
    return endBeforeStart(why);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
    // Options come first: a silent run shows nothing from here on.
    const char *sourceArguments = arguments;
    const int ended = takeRunOptions(&sourceArguments);
    if (ended >= 0) return ended;
    // One setup or uninstaller of the product at a time: they share the
    // installation, its entry and the run journal.
    if (!takeRunMutex()) {
        setup.runOutcome = RUN_REFUSED;
        tellUserInBox(SETUP_BUSY_TEXT, MB_ICONEXCLAMATION);
        return endBeforeStart("another setup of the product or its uninstaller runs");
    }
    // A source directory that cannot be used ends the run before anything starts.
    if (!prepareSourceDir(sourceArguments)) return endBeforeStart("the source directory");
    logEvent("Source directory: %s", setup.sourceDir);
    // The journal of a run that was ended from outside: this run undoes it on
    // a cancel or failure, or continues it into the same directory.
    loadEndedJournal();
    setup.endedRunFound = journalLength() > 0 || journalWasDamaged();
    if (setup.endedRunFound) logEvent("Found the journal of an ended run (%d entries)", journalLength());

    LoadStringA(instance, IDS_CLASS_NAME, setup.className, sizeof setup.className);
    setup.instance = instance;

    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SETUP));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENUTEXT + 1);
    windowClass.lpszMenuName = setup.className;
    windowClass.lpszClassName = setup.className;
    if (!RegisterClassA(&windowClass) && !RegisterClassA(&windowClass)) return endWithoutWindow("no window class");

    // onMainWindowCreate runs inside this call and works on the handle it is given.
    // The silent run's main window is never shown: it only carries the steps.
    const DWORD style = setup.silent ? MAIN_WINDOW_STYLE & ~WS_VISIBLE : MAIN_WINDOW_STYLE;
    HWND window = CreateWindowExA(0, setup.className, setup.className, style, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
    setup.mainWindow = window;
    if (!window) return endWithoutWindow("no main window");
    if (!setup.silent) UpdateWindow(window);

    HACCEL accelerators = LoadAcceleratorsA(instance, setup.className);
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0)) {
        if (!TranslateAcceleratorA(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // The loop has ended: no copy job is under way any more.
    if (setup.rollBackAfterLoop) {
        rollBackCopy();
        logEvent("The run ends: ended from outside; exit code %d", setup.exitCode);
    }
    return static_cast<int>(message.wParam);
}

LRESULT onMainWindowCreate(HWND window, UINT, WPARAM, LPARAM) {
    // The silent run's window only carries the steps: it has no backdrop.
    unsigned firstStep = STEP_SILENT;
    if (!setup.silent) {
        HDC dc = GetDC(window);
        setup.screenWidth = GetDeviceCaps(dc, HORZRES);
        setup.screenHeight = GetDeviceCaps(dc, VERTRES);
        ReleaseDC(window, dc);
        SetWindowPos(window, nullptr, 0, 0, setup.screenWidth, setup.screenHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        shortenSourceRoot(setup.sourceDir);
        // The first paint needs the backdrop, titlePending and the font.
        buildBackdrop(window);
        setup.titlePending = 1;
        setup.titleFont = createTitleFont();
        firstStep = STEP_AGREEMENT;
    }
    systemDll::InitCommonControls();
    setup.currentTimer = SetTimer(window, firstStep, STEP_PERIOD_MS, nullptr);
    return 0;
}

LRESULT onMainWindowDestroy(HWND, UINT, WPARAM, LPARAM) {
    // Closed from outside between steps: what the run changed goes, and the
    // run counts as cancelled. A copy job may be under way on the worker
    // while this runs: the roll-back waits for the end of the message loop.
    if (!setup.exitCodeSet && setup.changed && !setup.committed) {
        logEvent("The main window was closed during the run");
        setup.rollBackAfterLoop = 1;
        setup.exitCode = exitCodeOf(ENDED_CLOSED, true, false);
        setup.exitCodeSet = 1;
    } else {
        decideExitCode(0);
    }
    PostQuitMessage(setup.exitCode);
    return 0;
}

LRESULT onExitCommand(HWND window, WORD, WORD, LPARAM) {
    DestroyWindow(window);
    return 0;
}
