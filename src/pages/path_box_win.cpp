// Showing a path with its end in view: the last folders of a long path are
// the ones that tell where the files go.
#include "pages/path_box_win.h"

void showPathAtEnd(HWND dialog, int editId, const char *path) {
    HWND edit = GetDlgItem(dialog, editId);
    SetWindowTextA(edit, path);
    // The caret at the end; an edit without the focus scrolls to it all the
    // same, and keeps that position until the text changes again.
    const LRESULT length = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}
