// The product's three shortcuts: what the shortcut page writes and the
// uninstaller removes. Portable; no platform headers.
#pragma once
#include "install/registration.h"

// The three shortcuts, written in this order into the shortcut folder.
struct ShortcutRow {
    const char *linkName;  // appended to the shortcut folder
    const char *target;    // appended to installDir
    const char *description;
};
inline constexpr ShortcutRow shortcutRows[] = {
    {"\\Quelt.lnk", "\\quelt.exe", "Quelt"},
    {"\\Uninstall.lnk", UNINSTALLER_NAME, "Uninstall"},  // the program the uninstall entry names
    {"\\Readme.lnk", "\\Notes.wri", "Readme"},
};
constexpr int SHORTCUT_COUNT = sizeof shortcutRows / sizeof shortcutRows[0];
