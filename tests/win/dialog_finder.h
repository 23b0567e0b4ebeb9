// Finding the setup's dialogs and message boxes among the windows of the test
// thread, where their modal loops run the tests' timers.
#pragma once
#include <windows.h>

#include <functional>

namespace dialog_finder {
struct Search {
    const std::function<bool(HWND)> *matches;
    HWND found;
};

inline BOOL CALLBACK matchDialog(HWND window, LPARAM data) {
    auto *search = reinterpret_cast<Search *>(data);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") || !IsWindowVisible(window) || !(*search->matches)(window)) return TRUE;
    search->found = window;
    return FALSE;
}
}  // namespace dialog_finder

// The first visible dialog of this thread that matches, or null.
inline HWND findDialog(const std::function<bool(HWND)> &matches) {
    dialog_finder::Search search = {&matches, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), dialog_finder::matchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A visible message box of this thread (a dialog with the box's text control),
// with this caption unless caption is null; or null.
inline HWND findMessageBox(const char *caption = nullptr) {
    return findDialog([caption](HWND dialog) {
        if (!GetDlgItem(dialog, 0xFFFF)) return false;
        if (!caption) return true;
        char title[64] = "";
        GetWindowTextA(dialog, title, sizeof title);
        return lstrcmpA(title, caption) == 0;
    });
}
