// The shortcut page and the Start Menu browser: the Start Menu folder that
// receives the shortcuts, and "Finnish", which records and links the installation.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include "install/copy_step_win.h"
#include "install/registration_details_win.h"
#include "install/registration_win.h"
#include "install/shortcut_writer_win.h"
#include "shell/cancel_question_win.h"
#include "pages/folder_list_win.h"
#include "pages/shortcut_page.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "state/path_join.h"
#include "state/setup_state.h"
#include "state/system_dlls_win.h"
#include "state/text.h"


// The shell of the first 95 family releases has no SHGetSpecialFolderPathA
// (it comes with the 4.71 shell), so it is looked up rather than imported;
// without it the Windows directory rule applies.
static bool shellFolder(int folder, char (&path)[MAX_PATH]) {
    path[0] = 0;
    return systemDll::SHGetSpecialFolderPathA(nullptr, path, folder, FALSE) && path[0];
}

// The shortcut folder is the browsed folder joined with the literal product
// name (never folderName), by the last-character rule.
static void showShortcutFolder(HWND page) {
    if (!joinByLastChar(setup.shortcutDir, setup.programsDir, PRODUCT_NAME)) setup.shortcutDir[0] = 0;
    SetDlgItemTextA(page, IDC_SHORTCUT_DIR, setup.shortcutDir);
}

INT_PTR showShortcutPage(HWND owner) {
    DialogBoxParamA(setup.instance, "IDD_SHORTCUT", owner, shortcutDialogProc, 0);
    return 0;
}

LRESULT initShortcutPage(HWND page, UINT, WPARAM, LPARAM) {
    setup.windowsVersion = GetVersion();
    char commonPrograms[MAX_PATH] = "";
    char userPrograms[MAX_PATH] = "";
    // The 95 family has no all-users Start Menu; its shell answers for the user only.
    if (isWindows95Family(setup.windowsVersion) || !shellFolder(CSIDL_COMMON_PROGRAMS, commonPrograms))
        shellFolder(CSIDL_PROGRAMS, userPrograms);
    static char windowsDir[PATH_SIZE];
    GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
    chooseProgramsFolder(setup.programsDir, sizeof setup.programsDir, setup.windowsVersion, commonPrograms,
                         userPrograms, windowsDir);
    // The browser may climb to the Start Menu folder itself, no higher.
    setup.startMenuLimit = startMenuFolderLength(setup.programsDir);
    showShortcutFolder(page);
    return 1;
}

static bool isFolder(const char *path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "Finnish": the registry first (before the folder exists), then the folder,
// the shortcuts and the shell window. What could not be made is named in one
// warning; the files are installed, so the success message follows anyway.
static void finishInstallation() {
    FinishOutcome outcome = {};
    // From here on programsDir is the shortcut folder itself.
    bool named = joinByLastChar(setup.programsDir, setup.programsDir, PRODUCT_NAME);
    if (!named || !copyText(setup.shortcutDir, setup.programsDir)) setup.shortcutDir[0] = 0;
    outcome.registered = registerProduct();
    if (named) {
        // A folder that exists already is simply used.
        if (CreateDirectoryA(setup.shortcutDir, &setup.dirSecurity)) {
            setup.madeFolders |= MADE_SHORTCUT_DIR;
            recordMadeFolders();
        }
        outcome.folderMade = isFolder(setup.shortcutDir);
        for (int row = 0; row < SHORTCUT_COUNT; ++row) {
            const ShortcutRow &shortcut = shortcutRows[row];
            bool paths = joinDirect(setup.shortcutDir, setup.programsDir, shortcut.linkName) &&
                         joinDirect(setup.targetPath, setup.installDir, shortcut.target);
            outcome.shortcutWritten[row] =
                paths && SUCCEEDED(writeShortcut(setup.targetPath, setup.shortcutDir, shortcut.description));
            copyText(setup.shortcutDir, setup.programsDir);
        }
        // A missing folder is not handed to the shell, which would report it in a box of its own.
        if (outcome.folderMade) systemDll::ShellExecuteA(setup.mainWindow, nullptr, setup.shortcutDir, nullptr, nullptr, SW_SHOWNA);
    }
    commitPlacedRows();
    if (buildFinishWarning(setup.messageText, sizeof setup.messageText, outcome,
                           named ? setup.shortcutDir : setup.programsDir))
        MessageBoxA(setup.mainWindow, setup.messageText, "Setup warning", MB_OK | MB_ICONWARNING);
    armStep(STEP_DONE, STEP_PERIOD_MS);
}

LRESULT onShortcutButton(HWND page, WORD id, WORD, LPARAM) {
    if (!takesClick(page)) return 1;
    if (id == IDOK) {
        // The dialog goes when this handler returns; the rest runs first.
        EndDialog(page, 0);
        finishInstallation();
        return 1;
    }
    askToCancelPage(page, CANCEL_SHORTCUTS, rollBackCopy);
    return 1;
}

LRESULT onShortcutBrowse(HWND page, WORD, WORD, LPARAM) {
    if (!takesClick(page)) return 0;
    DialogBoxParamA(setup.instance, "IDD_BROWSE_SHORTCUT", page, startMenuBrowserDialogProc, 0);
    // OK and Cancel both keep the folder in which the browser was left.
    showShortcutFolder(page);
    return 0;
}

LRESULT initStartMenuBrowser(HWND dialog, UINT, WPARAM, LPARAM) {
    systemDll::InitCommonControls();
    setup.startMenuList = GetDlgItem(dialog, IDC_START_MENU_LIST);
    createFolderImageList(setup.startMenuList);
    fillFolderList(dialog, setup.startMenuList, setup.programsDir, sizeof setup.programsDir, START_MENU_MODE);
    return 1;
}

LRESULT onStartMenuBrowserButton(HWND dialog, WORD, WORD, LPARAM) {
    if (!takesClick(dialog)) return 1;
    EndDialog(dialog, 0);
    return 1;
}
