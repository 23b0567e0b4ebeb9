// The registry value texts. Portable: the platform calls live in
// registration_win.cpp.
#include "install/registration.h"

#include <cstring>

#include "state/path_join.h"
#include "state/text.h"

// Turns a RegistryData choice and the directories into the text of one registry value in the
// caller's buffer, with the uninstall command built apart because it may need quotes. "C:\My App"
// gives "C:\My App\removeapp.exe" inside quotes, "C:\App" the plain path. A text that does not fit
// leaves dest empty, never cut short.
bool buildUninstallCommand(char *dest, size_t size, const char *installDir) {
    if (!dest || size == 0) return false;
    if (!installDir) installDir = "";
    bool quoted = strchr(installDir, ' ') != nullptr;
    bool whole = formatTextTo(dest, size, quoted ? "\"%s%s\"" : "%s%s", installDir, UNINSTALLER_NAME);
    if (!whole) dest[0] = 0;
    return whole;
}

bool buildRegistryText(char *dest, size_t size, RegistryData data, const char *installDir, const char *shortcutDir) {
    if (!dest || size == 0) return false;
    bool whole = false;
    switch (data) {
    case DATA_PRODUCT_NAME: whole = copyTextTo(dest, size, PRODUCT_NAME); break;
    case DATA_UNINSTALL_COMMAND: return buildUninstallCommand(dest, size, installDir);
    case DATA_SHORTCUT_DIR: whole = copyTextTo(dest, size, shortcutDir ? shortcutDir : ""); break;
    case DATA_INSTALL_DIR: whole = copyTextTo(dest, size, installDir ? installDir : ""); break;
    case DATA_MAIN_PROGRAM: whole = joinDirect(dest, size, installDir, MAIN_PROGRAM_NAME); break;
    }
    // Also reached with whole still false when data matches no case.
    if (!whole) dest[0] = 0;
    return whole;
}
