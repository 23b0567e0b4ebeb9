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
#include "state/registry_text_win.h"
#include "state/setup_state.h"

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

// The record of the folders made for this installation. Installing again into
// the same directory makes nothing new, but what the first run made is still
// the product's: an earlier record stays when the earlier entry's location is
// this directory (read before the details overwrite it).
static DWORD madeRecord(HKEY key, const char *installDir) {
    uint32_t bits = setup.madeFolders;
    int parents = setup.madeParents;
    static char earlier[REGISTRY_TEXT_SIZE];
    if (readRegistryText(key, "InstallLocation", earlier)) {
        // The record of paths is the earlier installation's alone when it lay elsewhere.
        if (lstrcmpiA(earlier, installDir) != 0) RegDeleteValueA(key, RECORD_VALUE);
        DWORD record = 0, type = 0, size = sizeof record;
        if (lstrcmpiA(earlier, installDir) == 0 &&
            RegQueryValueExA(key, MADE_FOLDERS_VALUE, nullptr, &type, reinterpret_cast<BYTE *>(&record), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof record) {
            uint32_t earlierBits = 0;
            int earlierParents = 0;
            readMadeFoldersRecord(record, earlierBits, earlierParents);
            bits |= earlierBits;
            if (earlierParents > parents) parents = earlierParents;
        }
    }
    return madeFoldersRecord(bits, parents);
}

static bool setMadeRecord(HKEY key, DWORD record) {
    return RegSetValueExA(key, MADE_FOLDERS_VALUE, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&record),
                          sizeof record) == ERROR_SUCCESS;
}

bool recordMadeFolders() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, REGISTRY_BASE_PATH, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    HKEY entry = nullptr;
    const bool opened = RegOpenKeyExA(key, UNINSTALL_SUBKEY, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &entry) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!opened) return false;
    // The record written by the registration already holds an earlier run's bits.
    DWORD record = 0, type = 0, size = sizeof record;
    if (RegQueryValueExA(entry, MADE_FOLDERS_VALUE, nullptr, &type, reinterpret_cast<BYTE *>(&record), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        record = 0;
    uint32_t bits = 0;
    int parents = 0;
    readMadeFoldersRecord(record, bits, parents);
    if (setup.madeParents > parents) parents = setup.madeParents;
    const bool set = setMadeRecord(entry, madeFoldersRecord(bits | setup.madeFolders, parents));
    RegCloseKey(entry);
    return set;
}

bool writeUninstallDetails(HKEY base, const char *installDir) {
    static char text[REGISTRY_TEXT_SIZE];
    HKEY key = nullptr;
    if (RegOpenKeyExA(base, UNINSTALL_SUBKEY, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    const uint64_t bytes = installedBytes(installDir);
    bool allSet = setMadeRecord(key, madeRecord(key, installDir));
    static_assert(sizeof placedBytes == MANIFEST_ROWS * 2 * sizeof(uint32_t), "two numbers a row, no padding");
    if (RegSetValueExA(key, PLACED_FILES_VALUE, 0, REG_BINARY, reinterpret_cast<const BYTE *>(placedBytes),
                       sizeof placedBytes) != ERROR_SUCCESS)
        allSet = false;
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

bool writeInstallRecord() {
    static InstallRecord record;
    static uint8_t bytes[RECORD_BYTE_LIMIT];
    HKEY entry = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY_PATH, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &entry) !=
        ERROR_SUCCESS)
        return false;
    // The earlier runs' record (the registration removed it when it was another
    // directory's); a damaged one counts as none, its paths are this run's anew.
    DWORD type = 0, size = sizeof bytes;
    if (RegQueryValueExA(entry, RECORD_VALUE, nullptr, &type, bytes, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        !decodeInstallRecord(bytes, size, record))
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
