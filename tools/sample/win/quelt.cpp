// The sample product's program: one window with the product's name, the
// installation directory it runs from and a button that opens the notes.
// It stands in for the real product so that the installation has a program to place and start.
#include <windows.h>

#include "state/lead_bytes.h"
#include "state/path_join.h"
#include "state/system_dlls_win.h"

namespace {

const char CLASS_NAME[] = "Quelt";
const char NOTES_NAME[] = "Notes.wri";
const int ID_DIRECTORY = 101;
const int ID_NOTES = 102;

// Filled once by findInstallDir before the window exists, then only read by the label and the
// button.
char installDir[MAX_PATH + 1];
// Holds the longest directory, a separator and the name with its terminator: 260 + 10 + 1 = 271
// bytes.
char notesPath[MAX_PATH + sizeof NOTES_NAME + 1];
HFONT titleFont;

// The directory of this program's own file, and the notes beside it.
void findInstallDir() {
    const DWORD length = GetModuleFileNameA(nullptr, installDir, MAX_PATH);
    // A path that fills the buffer may come back unterminated, so the array's extra byte takes the
    // zero; a failed call gives length 0 and an empty string.
    installDir[length < MAX_PATH ? length : MAX_PATH] = 0;
    char *lastSlash = lastSeparator(installDir);
    // Cut in place before the join: "C:\Apps\quelt.exe" leaves "C:\Apps".
    if (lastSlash) *lastSlash = 0;
    joinByLastChar(notesPath, installDir, NOTES_NAME);
}

void createControls(HWND window, HINSTANCE instance) {
    CreateWindowA("STATIC", "Installed in:", WS_CHILD | WS_VISIBLE, 20, 150, 440, 18, window, nullptr, instance,
                  nullptr);
    // SS_PATHELLIPSIS shortens only the drawn text when the path is wider than the label.
    CreateWindowA("STATIC", installDir, WS_CHILD | WS_VISIBLE | SS_PATHELLIPSIS, 20, 170, 440, 18, window,
                  reinterpret_cast<HMENU>(ID_DIRECTORY), instance, nullptr);
    CreateWindowA("BUTTON", "Read the notes", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 170, 220, 140,
                  28, window, reinterpret_cast<HMENU>(ID_NOTES), instance, nullptr);
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    // Controls start with the system font, so each child is given the GUI font; a stock object
    // needs no deletion.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

LRESULT CALLBACK productWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        createControls(window, reinterpret_cast<CREATESTRUCTA *>(lParam)->hInstance);
        return 0;
    case WM_COMMAND:
        // Escape arrives here too, as IDCANCEL from IsDialogMessageA, and is ignored.
        if (LOWORD(wParam) == ID_NOTES)
            systemDll::ShellExecuteA(window, "open", notesPath, nullptr, installDir, SW_SHOWNORMAL);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
        HDC dc = BeginPaint(window, &paint);
        RECT title = {0, 30, 480, 120};
        HGDIOBJ previous = SelectObject(dc, titleFont);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 128));
        DrawTextA(dc, "Quelt", -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The title font must be out of the device context before WinMain deletes it.
        SelectObject(dc, previous);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    loadLeadBytes();
    // Must precede CreateWindowA, which runs WM_CREATE before it returns and so reads installDir.
    findInstallDir();
    // A negative height asks for 48 units of character height, not cell height.
    titleFont = CreateFontA(-48, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = productWindow;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour used as a class brush is passed as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = CLASS_NAME;
    if (!RegisterClassA(&windowClass)) return 1;
    HWND window = CreateWindowA(CLASS_NAME, "Quelt", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                CW_USEDEFAULT, CW_USEDEFAULT, 486, 300, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    // Stops at 0, which WM_QUIT gives, and at -1, an error.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Gives the window Tab and default-button keys; a message handled here must not be
        // dispatched again.
        if (IsDialogMessageA(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DeleteObject(titleFont);
    return 0;
}
