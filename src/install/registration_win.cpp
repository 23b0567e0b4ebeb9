// Registration: opens the base key, writes the uninstall entry and then the
// application-path entry, walking the value table.
#include "install/registration_win.h"

#include <windows.h>

#include "install/registration.h"
#include "install/registration_details_win.h"
#include "install/run_journal_win.h"
#include "state/path_join.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/text.h"

// Sets every value of one entry on its open key. True when all were set; a
// value that fails does not stop the ones after it.
static bool setEntryValues(HKEY key, RegistryKey entry) {
    static char text[REGISTRY_TEXT_SIZE];
    bool allSet = true;
    for (const RegistryValue &row : registryValues) {
        if (row.key != entry) continue;
        if (!buildRegistryText(text, sizeof text, row.data, setup.installDir, setup.shortcutDir)) {
            allSet = false;
            continue;
        }
        DWORD size = static_cast<DWORD>(textLength(text) + 1);
        const bool set =
            RegSetValueExA(key, row.name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text), size) == ERROR_SUCCESS;
        logEvent("Registry value %s = %s%s", row.name, text, set ? "" : " (NOT written)");
        if (!set) allSet = false;
    }
    return allSet;
}

static bool createEntry(HKEY parent, const char *subkey, RegistryKey entry, bool askDisposition) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    char noClass[] = "";
    if (RegCreateKeyExA(parent, subkey, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        askDisposition ? &disposition : nullptr) != ERROR_SUCCESS)
        return false;
    bool written = setEntryValues(key, entry);
    RegCloseKey(key);
    return written;
}

unsigned registerProduct() {
    HKEY base = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, REGISTRY_BASE_PATH, 0, KEY_READ | KEY_WRITE, &base) != ERROR_SUCCESS)
        return 0;
    if (!joinDirect(setup.targetPath, setup.installDir, UNINSTALLER_NAME)) setup.targetPath[0] = 0;
    unsigned registered = 0;
    // Each key is journaled before it is written, so that a roll-back or the
    // next run puts it back as it was.
    const bool uninstallWritten = journalKeyChange(UNINSTALL_KEY_PATH) && createEntry(base, UNINSTALL_SUBKEY, UNINSTALL_ENTRY, false);
    // The details follow the four values; a missing detail counts as a missing entry.
    if (uninstallWritten && writeUninstallDetails(base, setup.installDir)) registered |= REGISTERED_UNINSTALL;
    RegCloseKey(base);

    HKEY appPaths = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, APP_PATHS_KEY, 0, KEY_READ | KEY_WRITE, &appPaths) != ERROR_SUCCESS)
        return registered;
    if (journalKeyChange(APP_PATH_KEY_PATH) && createEntry(appPaths, APP_PATH_SUBKEY, APP_PATH_ENTRY, true)) registered |= REGISTERED_APP_PATH;
    RegCloseKey(appPaths);
    return registered;
}
