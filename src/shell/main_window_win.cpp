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
#include "shell/startup.h"
#include "shell/startup_win.h"
#include "state/setup_state.h"
#include "state/system_dlls_win.h"

static const DWORD MAIN_WINDOW_STYLE = 0x90CA0000;  // popup, visible, caption, system menu, minimise box

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
    // One setup or uninstaller of the product at a time: they share the
    // installation, its entry and the run journal.
    if (!takeRunMutex()) {
        setup.runEnding = RUN_REFUSED;
        MessageBoxA(nullptr, SETUP_BUSY_TEXT, "Setup", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // A source directory that cannot be used ends the run before anything starts.
    if (!prepareSourceDir(arguments)) return 0;
    // The journal of a run that was ended from outside: this run undoes it on
    // a cancel or failure, or continues it into the same directory.
    loadEndedJournal();
    setup.endedRunFound = journalLength() > 0 || journalWasDamaged();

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
    if (!RegisterClassA(&windowClass) && !RegisterClassA(&windowClass)) return 0;

    // onMainWindowCreate runs inside this call and works on the handle it is given.
    HWND window = CreateWindowExA(0, setup.className, setup.className, MAIN_WINDOW_STYLE, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
    setup.mainWindow = window;
    if (!window) return 0;
    UpdateWindow(window);

    HACCEL accelerators = LoadAcceleratorsA(instance, setup.className);
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0)) {
        if (!TranslateAcceleratorA(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

LRESULT onMainWindowCreate(HWND window, UINT, WPARAM, LPARAM) {
    HDC dc = GetDC(window);
    setup.screenWidth = GetDeviceCaps(dc, HORZRES);
    setup.screenHeight = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(window, dc);
    SetWindowPos(window, nullptr, 0, 0, setup.screenWidth, setup.screenHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    systemDll::InitCommonControls();
    shortenSourceRoot(setup.sourceDir);
    // The first paint needs the backdrop, titlePending and the font.
    buildBackdrop(window);
    setup.titlePending = 1;
    setup.titleFont = createTitleFont();
    setup.currentTimer = SetTimer(window, STEP_AGREEMENT, STEP_PERIOD_MS, nullptr);
    return 0;
}

LRESULT onMainWindowDestroy(HWND, UINT, WPARAM, LPARAM) {
    PostQuitMessage(0);
    return 0;
}

LRESULT onExitCommand(HWND window, WORD, WORD, LPARAM) {
    DestroyWindow(window);
    return 0;
}
