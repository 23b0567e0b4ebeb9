// The registry value texts, the Start Menu folder rules and the warning of the
// last page. Portable: the platform calls live in the *_win.cpp files.
#include "install/registration.h"

#include <cstring>

#include "state/lead_bytes.h"
#include "state/path_join.h"
#include "state/text.h"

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
    if (!whole) dest[0] = 0;
    return whole;
}

bool isWindows95Family(uint32_t windowsVersion) {
    return (windowsVersion & 0x80000000u) != 0 && (windowsVersion & 0xFFu) >= 4;
}

bool chooseProgramsFolder(char *dest, size_t size, uint32_t windowsVersion, const char *commonPrograms,
                          const char *userPrograms, const char *windowsDir) {
    if (!dest || size == 0) return false;
    bool whole;
    if (!isWindows95Family(windowsVersion) && commonPrograms && commonPrograms[0]) {
        whole = copyTextTo(dest, size, commonPrograms);
    } else if (userPrograms && userPrograms[0]) {
        whole = copyTextTo(dest, size, userPrograms);
    } else {
        whole = joinDirect(dest, size, windowsDir, "\\Start Menu\\Programs");
    }
    if (!whole) dest[0] = 0;
    return whole;
}

int32_t startMenuFolderLength(const char *programsDir) {
    if (!programsDir) return 0;
    const char *last = lastSeparator(programsDir);
    return static_cast<int32_t>(last ? last - programsDir : strlen(programsDir));
}

bool buildFinishWarning(char *dest, size_t size, const FinishOutcome &outcome, const char *shortcutDir) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    char missing[3 * PATH_SIZE] = "";
    size_t used = 0;
    auto line = [&](const char *format, const char *text) {
        if (used < sizeof missing) formatTextTo(missing + used, sizeof missing - used, format, text);
        used = strlen(missing);
    };
    if (!(outcome.registered & REGISTERED_UNINSTALL)) line("\n- %s", "the uninstall entry in the registry");
    if (!(outcome.registered & REGISTERED_APP_PATH)) line("\n- %s", "the application path entry in the registry");
    if (!outcome.folderMade) line("\n- the shortcut folder %s", shortcutDir ? shortcutDir : "");
    char names[80] = "";
    int missingShortcuts = 0;
    for (int row = 0; row < SHORTCUT_COUNT; ++row) {
        if (outcome.shortcutWritten[row]) continue;
        if (missingShortcuts++) appendText(names, ", ");
        appendText(names, shortcutRows[row].linkName + 1);  // without its leading "\"
    }
    if (missingShortcuts) line(missingShortcuts == 1 ? "\n- the shortcut %s" : "\n- the shortcuts %s", names);
    if (used == 0) return false;
    formatTextTo(dest, size, "The program files are installed, but Setup could not create:%s", missing);
    return true;
}
