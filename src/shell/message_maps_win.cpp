// The dispatchers, and the tables and forwarders of every window but the copy
// page, whose own are in pages/copy_page_win.cpp beside its handlers.
#include "shell/message_maps.h"

#include "res/resource.h"
#include "shell/handlers.h"
#include "state/constants.h"

LRESULT defaultResult(int32_t defaultCode, HWND window, UINT message, WPARAM first, LPARAM second) {
    if (defaultCode == DEFAULT_WINDOW_PROC) return DefWindowProcA(window, message, first, second);
    if (defaultCode == DEFAULT_DIALOG_PROC) return DefDlgProcA(window, message, first, second);
    return 0;
}

LRESULT dispatchByMap(const MessageMap &map, HWND window, UINT message, WPARAM first, LPARAM second) {
    for (int32_t row = 0; row < map.rowCount; ++row) {
        if (map.rows[row].message == message) return map.rows[row].handler(window, message, first, second);
    }
    return defaultResult(map.defaultCode, window, message, first, second);
}

LRESULT dispatchCommand(const CommandMap &map, HWND window, WPARAM first, LPARAM second) {
    WORD id = LOWORD(first);
    WORD code = HIWORD(first);
    for (int32_t row = 0; row < map.rowCount; ++row) {
        if (map.rows[row].id == id) return map.rows[row].handler(window, id, code, second);
    }
    return defaultResult(map.defaultCode, window, WM_COMMAND, first, second);
}

bool takesClick(HWND dialog) { return IsWindowVisible(dialog) && IsWindowEnabled(dialog); }

// ---- main window (class "SETUP") -------------------------------------------

static LRESULT onMainCommand(HWND window, UINT message, WPARAM first, LPARAM second);

static const MessageEntry mainWindowMessages[] = {
    {WM_CREATE, onMainWindowCreate},
    {WM_COMMAND, onMainCommand},
    {WM_DESTROY, onMainWindowDestroy},
    {WM_TIMER, onStepTimer},
    {WM_PAINT, onMainWindowPaint},
};
static const CommandEntry mainWindowCommands[] = {
    {EXIT_COMMAND, onExitCommand},
};
static constexpr MessageMap mainWindowMessageMap = makeMessageMap(mainWindowMessages, DEFAULT_WINDOW_PROC);
static constexpr CommandMap mainWindowCommandMap = makeCommandMap(mainWindowCommands, DEFAULT_WINDOW_PROC);

// ---- agreement page ("IDD_AGREEMENT") --------------------------------------

static LRESULT onAgreementCommand(HWND window, UINT message, WPARAM first, LPARAM second);

static const MessageEntry agreementMessages[] = {
    {WM_COMMAND, onAgreementCommand},
    {WM_INITDIALOG, initAgreementPage},
    {WM_PAINT, paintPageFrame},
};
static const CommandEntry agreementCommands[] = {
    {IDOK, onAgreementButton},
    {IDCANCEL, onAgreementButton},
};
static constexpr MessageMap agreementMessageMap = makeMessageMap(agreementMessages, DEFAULT_NONE);
static constexpr CommandMap agreementCommandMap = makeCommandMap(agreementCommands, DEFAULT_NONE);

// ---- shortcut page ("IDD_SHORTCUT") ----------------------------------------

static LRESULT onShortcutCommand(HWND window, UINT message, WPARAM first, LPARAM second);

static const MessageEntry shortcutMessages[] = {
    {WM_COMMAND, onShortcutCommand},
    {WM_INITDIALOG, initShortcutPage},
    {WM_PAINT, paintPageFrame},
    {WM_CTLCOLOREDIT, colorPageControl},
    {WM_CTLCOLORSTATIC, colorPageControl},
};
static const CommandEntry shortcutCommands[] = {
    {IDOK, onShortcutButton},
    {IDCANCEL, onShortcutButton},
    {IDC_BROWSE, onShortcutBrowse},
};
static constexpr MessageMap shortcutMessageMap = makeMessageMap(shortcutMessages, DEFAULT_NONE);
static constexpr CommandMap shortcutCommandMap = makeCommandMap(shortcutCommands, DEFAULT_NONE);

// ---- destination page ("IDD_DIR") ------------------------------------------

static LRESULT onDestinationCommand(HWND window, UINT message, WPARAM first, LPARAM second);

static const MessageEntry destinationMessages[] = {
    {WM_COMMAND, onDestinationCommand},
    {WM_INITDIALOG, initDestinationPage},
    {WM_PAINT, paintPageFrame},
    {WM_CTLCOLOREDIT, colorPageControl},
    {WM_CTLCOLORSTATIC, colorPageControl},
};
static const CommandEntry destinationCommands[] = {
    {IDOK, onDestinationButton},
    {IDCANCEL, onDestinationButton},
    {IDC_BROWSE, onDestinationBrowse},
};
static constexpr MessageMap destinationMessageMap = makeMessageMap(destinationMessages, DEFAULT_NONE);
static constexpr CommandMap destinationCommandMap = makeCommandMap(destinationCommands, DEFAULT_NONE);

// ---- Start Menu browser ("IDD_BROWSE_SHORTCUT") ----------------------------

static LRESULT onStartMenuBrowserCommand(HWND window, UINT message, WPARAM first, LPARAM second);

static const MessageEntry startMenuBrowserMessages[] = {
    {WM_COMMAND, onStartMenuBrowserCommand},
    {WM_INITDIALOG, initStartMenuBrowser},
    {WM_NOTIFY, onStartMenuListNotify},
};
static const CommandEntry startMenuBrowserCommands[] = {
    {IDOK, onStartMenuBrowserButton},
    {IDCANCEL, onStartMenuBrowserButton},
};
static constexpr MessageMap startMenuBrowserMessageMap = makeMessageMap(startMenuBrowserMessages, DEFAULT_NONE);
static constexpr CommandMap startMenuBrowserCommandMap = makeCommandMap(startMenuBrowserCommands, DEFAULT_NONE);

// ---- folder browser ("IDD_BROWSE") -----------------------------------------

static LRESULT onFolderBrowserCommand(HWND window, UINT message, WPARAM first, LPARAM second);

static const MessageEntry folderBrowserMessages[] = {
    {WM_COMMAND, onFolderBrowserCommand},
    {WM_INITDIALOG, initFolderBrowser},
    {WM_NOTIFY, onFolderListNotify},
};
static const CommandEntry folderBrowserCommands[] = {
    {IDOK, onFolderBrowserButton},
    {IDCANCEL, onFolderBrowserButton},
    {IDC_FOLDER_NAME, onFolderNameEdited},
    {IDC_DRIVE_BOX, onDriveSelected},
};
static constexpr MessageMap folderBrowserMessageMap = makeMessageMap(folderBrowserMessages, DEFAULT_NONE);
static constexpr CommandMap folderBrowserCommandMap = makeCommandMap(folderBrowserCommands, DEFAULT_NONE);

// ---- forwarders -------------------------------------------------------------

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(mainWindowMessageMap, window, message, first, second);
}
static LRESULT onMainCommand(HWND window, UINT, WPARAM first, LPARAM second) {
    return dispatchCommand(mainWindowCommandMap, window, first, second);
}

INT_PTR CALLBACK agreementDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(agreementMessageMap, dialog, message, first, second);
}
static LRESULT onAgreementCommand(HWND window, UINT, WPARAM first, LPARAM second) {
    return dispatchCommand(agreementCommandMap, window, first, second);
}

INT_PTR CALLBACK shortcutDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(shortcutMessageMap, dialog, message, first, second);
}
static LRESULT onShortcutCommand(HWND window, UINT, WPARAM first, LPARAM second) {
    return dispatchCommand(shortcutCommandMap, window, first, second);
}

INT_PTR CALLBACK destinationDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(destinationMessageMap, dialog, message, first, second);
}
static LRESULT onDestinationCommand(HWND window, UINT, WPARAM first, LPARAM second) {
    return dispatchCommand(destinationCommandMap, window, first, second);
}

INT_PTR CALLBACK startMenuBrowserDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(startMenuBrowserMessageMap, dialog, message, first, second);
}
static LRESULT onStartMenuBrowserCommand(HWND window, UINT, WPARAM first, LPARAM second) {
    return dispatchCommand(startMenuBrowserCommandMap, window, first, second);
}

INT_PTR CALLBACK folderBrowserDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(folderBrowserMessageMap, dialog, message, first, second);
}
static LRESULT onFolderBrowserCommand(HWND window, UINT, WPARAM first, LPARAM second) {
    return dispatchCommand(folderBrowserCommandMap, window, first, second);
}
