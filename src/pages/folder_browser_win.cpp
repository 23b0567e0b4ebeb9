// The folder browser of the destination page: the drive box, the folder list
// in folder mode, the folder-name edit and the free-space label.
#include <windows.h>

#include "pages/drive_table.h"
#include "pages/drive_table_win.h"
#include "pages/folder_list_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "state/setup_state.h"
#include "state/text.h"

static const UINT SIMPLE_BEEP = 0xFFFFFFFF;
static const char NO_DIRECTORY_TEXT[] = "You forget to select a directory";
static const char NO_SPACE_TEXT[] =
    "You do not have enough Free disk space on this drive for installation. Change the drive or remove some "
    "other program-s to free more disk space.";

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
    fillFolderList(dialog, setup.folderBrowserList, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);
    // The edit's EN_UPDATE copies the name into folderName; the list and the
    // path line filled above still show the name as it was.
    SetDlgItemTextA(dialog, IDC_FOLDER_NAME, PRODUCT_NAME);
    return 1;
}

LRESULT onFolderBrowserButton(HWND dialog, WORD id, WORD, LPARAM) {
    if (!takesClick(dialog)) return 1;
    if (id == IDOK) {
        SendMessageA(setup.folderNameEdit, WM_GETTEXT, sizeof setup.folderName,
                     reinterpret_cast<LPARAM>(setup.folderName));
        setup.folderName[sizeof setup.folderName - 1] = 0;
        if (!setup.folderName[0]) {
            MessageBoxA(dialog, NO_DIRECTORY_TEXT, "Warning", MB_ICONWARNING);
            SetFocus(setup.folderNameEdit);
            return 1;
        }
        if (!hasRoomForInstall(setup.freeKb)) {
            // The answer is not used: the browser stays so that another drive can be picked.
            MessageBoxA(dialog, NO_SPACE_TEXT, nullptr, MB_YESNO | MB_ICONERROR);
            return 0;
        }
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
    // One character more than a name may have, so that a longer text shows.
    char text[FOLDER_NAME_SIZE + 1] = "";
    int length = GetWindowTextA(setup.folderNameEdit, text, sizeof text);
    if (length < 0) length = 0;
    if (length < FOLDER_NAME_SIZE) {
        copyText(setup.folderName, text);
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
