// The uninstall entry's details: walks the detail table, measuring the
// installed files for the estimated size.
#include "install/registration_details_win.h"

#include <cstdint>

#include "install/manifest.h"
#include "install/registration.h"
#include "install/registration_details.h"
#include "install/run_journal.h"
#include "install/run_journal_win.h"
#include "state/constants.h"
#include "state/registry_bytes_win.h"
#include "state/registry_text_win.h"
#include "state/setup_state.h"
#include "state/text.h"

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

// The record of paths (install/run_journal.h) is merged across runs into one
// directory. An earlier entry of another directory is another installation's:
// its record goes before the details overwrite where the entry points.
static void dropRecordOfAnotherDirectory(HKEY key, const char *installDir) {
    static char earlier[REGISTRY_TEXT_SIZE];
    if (readRegistryText(key, "InstallLocation", earlier) && lstrcmpiA(earlier, installDir) != 0)
        RegDeleteValueA(key, RECORD_VALUE);
}

bool writeUninstallDetails(HKEY base, const char *installDir) {
    static char text[REGISTRY_TEXT_SIZE];
    HKEY key = nullptr;
    if (RegOpenKeyExA(base, UNINSTALL_SUBKEY, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    const uint64_t bytes = installedBytes(installDir);
    dropRecordOfAnotherDirectory(key, installDir);
    bool allSet = true;
    for (const UninstallDetail &row : uninstallDetails) {
        LONG result;
        if (row.number) {
            const DWORD number = detailNumber(row.data, bytes);
            result = RegSetValueExA(key, row.name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof number);
        } else if (buildDetailText(text, sizeof text, row.data, installDir)) {
            result = RegSetValueExA(key, row.name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                                    static_cast<DWORD>(textLength(text) + 1));
        } else {
            result = ERROR_INSUFFICIENT_BUFFER;
        }
        if (result != ERROR_SUCCESS) allSet = false;
    }
    RegCloseKey(key);
    return allSet;
}

bool writeInstallRecord() {
    static InstallRecord record;
    static uint8_t bytes[RECORD_BYTE_LIMIT];
    HKEY entry = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY_PATH, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &entry) !=
        ERROR_SUCCESS)
        return false;
    // The earlier runs' record (the registration removed it when it was another
    // directory's); a damaged one counts as none, its paths are this run's anew.
    DWORD size = sizeof bytes;
    if (readRegistryBytes(entry, RECORD_VALUE, bytes, &size) != ERROR_SUCCESS || !decodeInstallRecord(bytes, size, record))
        record.count = 0;
    bool whole = true;
    for (int place = 0; place < journalLength(); ++place) {
        const JournalEntry &made = journalEntryAt(place);
        if (made.kind != JOURNAL_FOLDER && made.kind != JOURNAL_LINK && made.kind != JOURNAL_PLACED) continue;
        if (!mergeRecordEntry(record, made)) whole = false;
    }
    const size_t length = encodeInstallRecord(record, bytes, sizeof bytes);
    whole = length > 0 &&
            RegSetValueExA(entry, RECORD_VALUE, 0, REG_BINARY, bytes, DWORD(length)) == ERROR_SUCCESS && whole;
    RegFlushKey(entry);
    RegCloseKey(entry);
    return whole;
}
