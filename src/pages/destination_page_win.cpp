// The destination page: the proposed directory, "Browse", "Next" with its
// free-space check and the directory's creation, and "Cancel".
#include <windows.h>

#include "shell/cancel_question_win.h"
#include "pages/drive_table.h"
#include "pages/drive_table_win.h"
#include "pages/destination_rules_win.h"
#include "pages/earlier_install_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "state/path_join.h"
#include "state/setup_state.h"
#include "state/text.h"

static const char EXISTS_TEXT[] = "Directory allready exsist or disk isn't writeable.\nContinue with installation anyway";

INT_PTR showDestinationPage(HWND owner) {
    DialogBoxParamA(setup.instance, "IDD_DIR", owner, destinationDialogProc, 0);
    return 0;
}

// installDir from the two pieces, shown in edit 101. A join that would not
// fit keeps the directory shown before.
static void showInstallDir(HWND page) {
    if (!joinByLength(setup.installDir, setup.browsePath, setup.folderName)) MessageBeep(SIMPLE_BEEP);
    SetDlgItemTextA(page, IDC_DIRECTORY, setup.installDir);
}

LRESULT initDestinationPage(HWND page, UINT, WPARAM, LPARAM) {
    buildDriveTable();
    copyText(setup.folderName, PRODUCT_NAME);
    proposeEarlierInstallation();
    setup.dirSecurity.nLength = sizeof setup.dirSecurity;
    setup.dirSecurity.lpSecurityDescriptor = nullptr;
    setup.dirSecurity.bInheritHandle = FALSE;
    showInstallDir(page);
    return 1;
}

static LRESULT onNext(HWND page) {
    const int refused = refuseDestination(page, GetDlgItem(page, IDC_DIRECTORY));
    if (refused >= 0) return refused;
    // From here on browsePath is the installation directory itself; a path
    // that would not fit is refused and the page stays as it was.
    if (!joinByLength(setup.browsePath, setup.browsePath, setup.folderName)) {
        MessageBeep(SIMPLE_BEEP);
        return 1;
    }
    copyText(setup.installDir, setup.browsePath);
    EndDialog(page, 0);
    setup.madeFolders &= ~MADE_INSTALL_DIR;
    if (CreateDirectoryA(setup.installDir, &setup.dirSecurity)) {
        setup.madeFolders |= MADE_INSTALL_DIR;
    } else {
        // The page has already ended and is hidden; the question is owned by it
        // all the same, and no step is armed while it is open.
        if (MessageBoxA(page, EXISTS_TEXT, nullptr, MB_YESNO | MB_ICONQUESTION) == IDNO) {
            armStep(STEP_CANCELLED, STEP_PERIOD_MS);
            return 0;
        }
    }
    armStep(STEP_COPY, STEP_PERIOD_MS);
    return 1;
}

LRESULT onDestinationButton(HWND page, WORD id, WORD, LPARAM) {
    if (!takesClick(page)) return 1;
    if (id == IDOK) return onNext(page);
    askToCancelPage(page, CANCEL_SETUP);
    return 1;
}

LRESULT onDestinationBrowse(HWND page, WORD, WORD, LPARAM) {
    if (!takesClick(page)) return 0;
    DialogBoxParamA(setup.instance, "IDD_BROWSE", page, folderBrowserDialogProc, 0);
    // The browser undoes nothing on Cancel: the edit shows its last state.
    showInstallDir(page);
    return 0;
}
