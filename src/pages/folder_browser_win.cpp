// The folder browser of the destination page: the drive box, the folder list
// in folder mode, the folder-name edit and the free-space label.
#include <windows.h>

#include "pages/drive_table.h"
#include "pages/drive_table_win.h"
#include "pages/destination_rules_win.h"
#include "pages/folder_list_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "state/lead_bytes.h"
#include "state/setup_state.h"
#include "state/text.h"

static void showFreeSpace(HWND dialog) {
    formatFreeSpaceLabel(setup.messageText, sizeof setup.messageText, setup.freeKb);
    SetDlgItemTextA(dialog, IDC_FREE_SPACE, setup.messageText);
}

LRESULT initFolderBrowser(HWND dialog, UINT, WPARAM, LPARAM) {
    setup.folderNameEdit = GetDlgItem(dialog, IDC_FOLDER_NAME);
    setup.folderBrowserList = GetDlgItem(dialog, IDC_FOLDER_LIST);
    setup.driveBox = GetDlgItem(dialog, IDC_DRIVE_BOX);
    // The box is not sorted: a position in it is an index in the drive table.
    for (int index = 0; index < setup.driveCount && index < DRIVE_TABLE_SIZE; ++index) {
        if (setup.driveRoots[index][0])
            SendMessageA(setup.driveBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(setup.driveRoots[index]));
    }
    SendMessageA(setup.driveBox, CB_SETCURSEL, static_cast<WPARAM>(setup.selectedDrive), 0);
    showFreeSpace(dialog);
    createFolderImageList(setup.folderBrowserList);
    takeEnterInFolderList(setup.folderBrowserList);
    fillFolderList(dialog, setup.folderBrowserList, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);
    // The edit's EN_UPDATE copies the name into folderName; the list and the
    // path line filled above still show the name as it was.
    SetDlgItemTextA(dialog, IDC_FOLDER_NAME, PRODUCT_NAME);
    return 1;
}

// The edit's text, read with room to spare: a text cut at the buffer (where
// the cut could drop half a double-byte character) is never taken for whole.
static char editText[2 * FOLDER_NAME_SIZE + 2];

static size_t readFolderNameEdit() {
    int length = GetWindowTextA(setup.folderNameEdit, editText, sizeof editText);
    if (length < 0) length = 0;
    editText[sizeof editText - 1] = 0;
    return textLength(editText);
}

// "OK" takes the edit's text as the name, at most 99 bytes and never half a
// character.
static void readFolderName() {
    readFolderNameEdit();
    editText[characterBoundary(editText, FOLDER_NAME_SIZE - 1)] = 0;
    copyText(setup.folderName, editText);
}

LRESULT onFolderBrowserButton(HWND dialog, WORD id, WORD, LPARAM) {
    if (!takesClick(dialog)) return 1;
    if (id == IDOK) {
        readFolderName();
        const int refused = refuseDestination(dialog, IDC_FOLDER_NAME);
        if (refused >= 0) return refused;
    }
    // Cancel undoes nothing: the page takes whatever the user made here.
    EndDialog(dialog, 0);
    return 1;
}

LRESULT onDriveSelected(HWND dialog, WORD, WORD code, LPARAM) {
    if (code != CBN_SELENDOK) return 0;
    int index = static_cast<int>(SendMessageA(setup.driveBox, CB_GETCURSEL, 0, 0));
    if (index < 0 || index >= setup.driveCount) return 0;
    setup.selectedDrive = index;
    // The walked folder is dropped, also when the same drive is picked again.
    copyText(setup.browsePath, setup.driveRoots[index]);
    upperCaseAscii(setup.browsePath);
    fillFolderList(dialog, setup.folderBrowserList, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);
    updateFreeSpace(index);
    showFreeSpace(dialog);
    return 0;
}

LRESULT onFolderNameEdited(HWND, WORD, WORD code, LPARAM) {
    if (code != EN_UPDATE || setup.folderNameGuard == 1) return 1;
    if (readFolderNameEdit() < static_cast<size_t>(FOLDER_NAME_SIZE)) {
        copyText(setup.folderName, editText);
        return 1;
    }
    // Too long: the edit goes back to the name; writing it raises a nested
    // EN_UPDATE, which the guard turns away.
    setup.folderNameGuard = 1;
    SetWindowTextA(setup.folderNameEdit, setup.folderName);
    MessageBeep(SIMPLE_BEEP);
    setup.folderNameGuard = 0;
    return 1;
}
