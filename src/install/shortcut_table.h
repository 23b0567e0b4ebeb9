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
    {"\\" DESCRIBED_NAME ".lnk", "\\quelt.exe", DESCRIBED_NAME},
    {"\\Uninstall.lnk", UNINSTALLER_NAME, "Uninstall"},  // the program the uninstall entry names
    {"\\Readme.lnk", "\\Notes.wri", "Readme"},
};
constexpr int SHORTCUT_COUNT = sizeof shortcutRows / sizeof shortcutRows[0];

// The row each link starts, in the order of the table.
inline constexpr int shortcutTargetRows[SHORTCUT_COUNT] = {MAIN_PROGRAM_ROW, UNINSTALLER_ROW, NOTES_ROW};
constexpr bool shortcutsNameTheirRows() {
    for (int link = 0; link < SHORTCUT_COUNT; ++link)
        if (!namesRow(shortcutRows[link].target, shortcutTargetRows[link])) return false;
    return true;
}
static_assert(shortcutsNameTheirRows(), "every shortcut starts the manifest row it is for");
