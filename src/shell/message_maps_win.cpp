// The dispatchers, and the tables and forwarders of every window but the copy
// page, whose own are in pages/copy_page_win.cpp beside its handlers.
#include "shell/message_maps.h"

#include "res/resource.h"
#include "shell/handlers.h"
#include "state/constants.h"

// Routes the messages of the main window and five dialogs to handlers through constant tables.
// Each procedure hands its own message map to dispatchByMap, which calls the first row that
// matches; a WM_COMMAND row leads on to dispatchCommand, which searches that window's command map
// by id. What no row claims ends in defaultResult, where the map's default code chooses
// DefWindowProcA for the main window and 0 for the dialogs. Row counts come from the array sizes,
// so an added row needs no count changed.
LRESULT defaultResult(int32_t defaultCode, HWND window, UINT message, WPARAM first, LPARAM second) {
    if (defaultCode == DEFAULT_WINDOW_PROC) return DefWindowProcA(window, message, first, second);
    if (defaultCode == DEFAULT_DIALOG_PROC) return DefDlgProcA(window, message, first, second);
    return 0;
}

LRESULT dispatchByMap(const MessageMap &map, HWND window, UINT message, WPARAM first, LPARAM second) {
    for (int32_t row = 0; row < map.rowCount; ++row) {
        // The first match wins and the handler's result is returned unchanged, so a dialog's
        // handler has to return 0 itself to leave a message to the dialog manager.
        if (map.rows[row].message == message) return map.rows[row].handler(window, message, first, second);
    }
    return defaultResult(map.defaultCode, window, message, first, second);
}

LRESULT dispatchCommand(const CommandMap &map, HWND window, WPARAM first, LPARAM second) {
    WORD id = LOWORD(first);
    WORD code = HIWORD(first);
    for (int32_t row = 0; row < map.rowCount; ++row) {
        // Rows match by id alone, so a handler receives every notification code its control sends
        // and has to look at code itself where it matters; a button click is BN_CLICKED, which is
        // 0.
        if (map.rows[row].id == id) return map.rows[row].handler(window, id, code, second);
    }
    return defaultResult(map.defaultCode, window, WM_COMMAND, first, second);
}

bool takesClick(HWND dialog) { return IsWindowVisible(dialog) && IsWindowEnabled(dialog); }

// ---- main window (class "SETUP") -------------------------------------------

static const CommandEntry mainWindowCommands[] = {
    {EXIT_COMMAND, onExitCommand},
};
// commandsOf takes the map as a template argument, so it needs static storage and has to be
// defined above the message table that names it.
static constexpr CommandMap mainWindowCommandMap = makeCommandMap(mainWindowCommands, DEFAULT_WINDOW_PROC);
// WM_ACTIVATEAPP and TAKE_FRONT_BACK belong together: onSetupDeactivated posts the second to this
// window, and without its row the posted message would end in DefWindowProcA with no effect.
static const MessageEntry mainWindowMessages[] = {
    {WM_CREATE, onMainWindowCreate},
    {WM_COMMAND, commandsOf<mainWindowCommandMap>},
    {WM_DESTROY, onMainWindowDestroy},
    {WM_TIMER, onStepTimer},
    {WM_PAINT, onMainWindowPaint},
    {WM_ACTIVATEAPP, onSetupDeactivated},
    {TAKE_FRONT_BACK, onTakeFrontBack},
};
// Messages without a row have to reach DefWindowProcA: an answer of 0 to WM_NCCREATE, for one,
// would make the window's creation fail.
static constexpr MessageMap mainWindowMessageMap = makeMessageMap(mainWindowMessages, DEFAULT_WINDOW_PROC);

// ---- agreement page ("IDD_AGREEMENT") --------------------------------------

static const CommandEntry agreementCommands[] = {
    {IDOK, onAgreementButton},
    {IDCANCEL, onAgreementButton},
};
static constexpr CommandMap agreementCommandMap = makeCommandMap(agreementCommands, DEFAULT_NONE);
static const MessageEntry agreementMessages[] = {
    {WM_COMMAND, commandsOf<agreementCommandMap>},
    {WM_INITDIALOG, initAgreementPage},
    {WM_PAINT, paintPageFrame},
};
// WM_CLOSE has no row: after the 0 the dialog manager turns it into a WM_COMMAND with IDCANCEL,
// which comes back to onAgreementButton.
static constexpr MessageMap agreementMessageMap = makeMessageMap(agreementMessages, DEFAULT_NONE);

// ---- shortcut page ("IDD_SHORTCUT") ----------------------------------------

static const CommandEntry shortcutCommands[] = {
    {IDOK, onShortcutButton},
    {IDCANCEL, onShortcutButton},
    {IDC_BROWSE, onShortcutBrowse},
};
static constexpr CommandMap shortcutCommandMap = makeCommandMap(shortcutCommands, DEFAULT_NONE);
// A read-only or disabled edit field asks for its colours with WM_CTLCOLORSTATIC, not
// WM_CTLCOLOREDIT, so both rows are needed to cover either state.
static const MessageEntry shortcutMessages[] = {
    {WM_COMMAND, commandsOf<shortcutCommandMap>},
    {WM_INITDIALOG, initShortcutPage},
    {WM_PAINT, paintPageFrame},
    {WM_CTLCOLOREDIT, colorPageControl},
    {WM_CTLCOLORSTATIC, colorPageControl},
};
static constexpr MessageMap shortcutMessageMap = makeMessageMap(shortcutMessages, DEFAULT_NONE);

// ---- destination page ("IDD_DIR") ------------------------------------------

static const CommandEntry destinationCommands[] = {
    {IDOK, onDestinationButton},
    {IDCANCEL, onDestinationButton},
    {IDC_BROWSE, onDestinationBrowse},
};
static constexpr CommandMap destinationCommandMap = makeCommandMap(destinationCommands, DEFAULT_NONE);
static const MessageEntry destinationMessages[] = {
    {WM_COMMAND, commandsOf<destinationCommandMap>},
    {WM_INITDIALOG, initDestinationPage},
    {WM_PAINT, paintPageFrame},
    {WM_CTLCOLOREDIT, colorPageControl},
    {WM_CTLCOLORSTATIC, colorPageControl},
};
static constexpr MessageMap destinationMessageMap = makeMessageMap(destinationMessages, DEFAULT_NONE);

// ---- Start Menu browser ("IDD_BROWSE_SHORTCUT") ----------------------------

static const CommandEntry startMenuBrowserCommands[] = {
    {IDOK, onStartMenuBrowserButton},
    {IDCANCEL, onStartMenuBrowserButton},
};
static constexpr CommandMap startMenuBrowserCommandMap = makeCommandMap(startMenuBrowserCommands, DEFAULT_NONE);
// A dialog procedure's result for WM_NOTIFY only says whether it was handled; an answer meant for
// the control itself has to be stored in the dialog's DWLP_MSGRESULT.
static const MessageEntry startMenuBrowserMessages[] = {
    {WM_COMMAND, commandsOf<startMenuBrowserCommandMap>},
    {WM_INITDIALOG, initStartMenuBrowser},
    {WM_NOTIFY, onStartMenuListNotify},
};
static constexpr MessageMap startMenuBrowserMessageMap = makeMessageMap(startMenuBrowserMessages, DEFAULT_NONE);

// ---- folder browser ("IDD_BROWSE") -----------------------------------------

static const CommandEntry folderBrowserCommands[] = {
    {IDOK, onFolderBrowserButton},
    {IDCANCEL, onFolderBrowserButton},
    {IDC_FOLDER_NAME, onFolderNameEdited},
    {IDC_DRIVE_BOX, onDriveSelected},
};
static constexpr CommandMap folderBrowserCommandMap = makeCommandMap(folderBrowserCommands, DEFAULT_NONE);
static const MessageEntry folderBrowserMessages[] = {
    {WM_COMMAND, commandsOf<folderBrowserCommandMap>},
    {WM_INITDIALOG, initFolderBrowser},
    {WM_NOTIFY, onFolderListNotify},
};
static constexpr MessageMap folderBrowserMessageMap = makeMessageMap(folderBrowserMessages, DEFAULT_NONE);

// ---- forwarders -------------------------------------------------------------

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(mainWindowMessageMap, window, message, first, second);
}

INT_PTR CALLBACK agreementDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(agreementMessageMap, dialog, message, first, second);
}

INT_PTR CALLBACK shortcutDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(shortcutMessageMap, dialog, message, first, second);
}

INT_PTR CALLBACK destinationDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(destinationMessageMap, dialog, message, first, second);
}

INT_PTR CALLBACK startMenuBrowserDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    return dispatchByMap(startMenuBrowserMessageMap, dialog, message, first, second);
}

INT_PTR CALLBACK folderBrowserDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    // Messages also arrive before WM_INITDIALOG, WM_SETFONT among them; they have no row and get
    // 0, so no handler runs for them on an unprepared dialog.
    return dispatchByMap(folderBrowserMessageMap, dialog, message, first, second);
}
