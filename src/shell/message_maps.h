// Table-driven dispatch: every window and dialog of the setup has one
// MessageMap and one CommandMap, and its procedure is a forwarder into
// dispatchByMap.
#pragma once
#include <windows.h>

#include <cstdint>

typedef LRESULT (*MessageHandler)(HWND window, UINT message, WPARAM first, LPARAM second);
typedef LRESULT (*CommandHandler)(HWND window, WORD id, WORD code, LPARAM control);

struct MessageEntry {
    UINT message;
    MessageHandler handler;
};

struct CommandEntry {
    WORD id;
    CommandHandler handler;
};

struct MessageMap {
    int32_t rowCount;
    const MessageEntry *rows;
    int32_t defaultCode;
};

struct CommandMap {
    int32_t rowCount;
    const CommandEntry *rows;
    int32_t defaultCode;
};

// defaultCode values: what a message or command without a row gets.
constexpr int32_t DEFAULT_NONE = 0;            // result 0 (a dialog: not handled)
constexpr int32_t DEFAULT_WINDOW_PROC = 1;     // DefWindowProcA
constexpr int32_t DEFAULT_DIALOG_PROC = 2;     // DefDlgProcA

template <size_t N>
constexpr MessageMap makeMessageMap(const MessageEntry (&rows)[N], int32_t defaultCode) {
    return MessageMap{static_cast<int32_t>(N), rows, defaultCode};
}
template <size_t N>
constexpr CommandMap makeCommandMap(const CommandEntry (&rows)[N], int32_t defaultCode) {
    return CommandMap{static_cast<int32_t>(N), rows, defaultCode};
}

LRESULT dispatchByMap(const MessageMap &map, HWND window, UINT message, WPARAM first, LPARAM second);
LRESULT dispatchCommand(const CommandMap &map, HWND window, WPARAM first, LPARAM second);

// The WM_COMMAND row of a window's message table: hands the command to the
// window's command table, {WM_COMMAND, commandsOf<pageCommandMap>}.
template <const CommandMap &map>
LRESULT commandsOf(HWND window, UINT, WPARAM first, LPARAM second) {
    return dispatchCommand(map, window, first, second);
}
LRESULT defaultResult(int32_t defaultCode, HWND window, UINT message, WPARAM first, LPARAM second);

// Whether a page or browser acts on a button now. It does not while a question
// or browser of its own is open (the modal box disables it), nor once it has
// ended (EndDialog hides it at once, before the dialog goes): so a second
// click queued behind the first, which that question's loop or the page's
// last moments would deliver, does nothing. The button handlers ask first.
bool takesClick(HWND dialog);

// The seven window and dialog procedures.
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM first, LPARAM second);
INT_PTR CALLBACK agreementDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second);
INT_PTR CALLBACK destinationDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second);
INT_PTR CALLBACK copyDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second);
INT_PTR CALLBACK shortcutDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second);
INT_PTR CALLBACK startMenuBrowserDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second);
INT_PTR CALLBACK folderBrowserDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second);
