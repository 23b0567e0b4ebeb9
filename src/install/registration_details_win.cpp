// The uninstall entry's details: walks the detail table, measuring the
// installed files for the estimated size.
#include "install/registration_details_win.h"

#include <cstdint>

#include "install/manifest.h"
#include "install/registration.h"
#include "install/registration_details.h"
#include "state/constants.h"

// The bytes of the manifest's files in installDir; a file that is missing counts nothing.
static uint64_t installedBytes(const char *installDir) {
    uint64_t total = 0;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        char path[PATH_SIZE + MANIFEST_SLOT_SIZE];
        if (!manifestDestinationPath(path, sizeof path, installDir, row)) continue;
        // The search functions read a file's size on every family (the 95
        // family lacks GetFileAttributesExA).
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(path, &data);
        if (search == INVALID_HANDLE_VALUE) continue;
        FindClose(search);
        total += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return total;
}

bool writeUninstallDetails(HKEY base, const char *installDir) {
    static char text[REGISTRY_TEXT_SIZE];
    HKEY key = nullptr;
    if (RegOpenKeyExA(base, UNINSTALL_SUBKEY, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    const uint64_t bytes = installedBytes(installDir);
    bool allSet = true;
    for (const UninstallDetail &row : uninstallDetails) {
        LONG result;
        if (row.number) {
            const DWORD number = detailNumber(row.data, bytes);
            result = RegSetValueExA(key, row.name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof number);
        } else if (buildDetailText(text, sizeof text, row.data, installDir)) {
            result = RegSetValueExA(key, row.name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                                    static_cast<DWORD>(lstrlenA(text) + 1));
        } else {
            result = ERROR_INSUFFICIENT_BUFFER;
        }
        if (result != ERROR_SUCCESS) allSet = false;
    }
    RegCloseKey(key);
    return allSet;
}
