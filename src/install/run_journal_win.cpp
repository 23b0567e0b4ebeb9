// The run journal on the platform: one registry value per entry under a key
// of its own, each flushed before the change it names is made.
#include "install/run_journal_win.h"

#include <cstring>

#include "state/file_gone_win.h"
#include "state/registry_bytes_win.h"
#include "state/text.h"

const char *journalKeyPath = JOURNAL_KEY_PATH;

namespace {

JournalEntry entries[JOURNAL_ENTRY_LIMIT];
int length;
bool damaged;
bool keyStale;  // the key holds a damaged journal that this run has not yet replaced
unsigned appends;

// A key under HKEY_LOCAL_MACHINE, made when missing; null when it cannot be.
HKEY createKey(const char *path, REGSAM access) {
    HKEY key = nullptr;
    char noClass[] = "";
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, noClass, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY openKey(const char *path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, &key) != ERROR_SUCCESS) return nullptr;
    return key;
}

HKEY openJournalKey(bool create) {
    return create ? createKey(journalKeyPath, KEY_QUERY_VALUE | KEY_SET_VALUE)
                  : openKey(journalKeyPath, KEY_QUERY_VALUE);
}

// Deletes a key that holds values only, which every family does in one call.
void removeKey(const char *path) {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
    RegFlushKey(HKEY_LOCAL_MACHINE);
}

bool writeEntry(HKEY key, int place, const JournalEntry &entry) {
    char name[8];
    uint8_t bytes[JOURNAL_ENTRY_BYTES];
    const size_t size = encodeJournalEntry(entry, bytes, sizeof bytes);
    if (size == 0 || !journalValueName(name, sizeof name, place)) return false;
    return RegSetValueExA(key, name, 0, REG_BINARY, bytes, DWORD(size)) == ERROR_SUCCESS;
}

}  // namespace

void loadEndedJournal() {
    length = 0;
    damaged = false;
    keyStale = false;
    HKEY key = openJournalKey(false);
    if (!key) return;
    for (int place = 0; place < JOURNAL_ENTRY_LIMIT; ++place) {
        char name[8];
        journalValueName(name, sizeof name, place);
        uint8_t bytes[JOURNAL_ENTRY_BYTES + 1];
        DWORD size = sizeof bytes;
        const LONG result = readRegistryBytes(key, name, bytes, &size);
        if (result == ERROR_FILE_NOT_FOUND) break;
        if (result != ERROR_SUCCESS || !decodeJournalEntry(bytes, size, entries[place])) {
            damaged = true;
            break;
        }
        length = place + 1;
    }
    // A value past the first gap is a journal that somebody else wrote into.
    char name[8];
    journalValueName(name, sizeof name, length + 1 < JOURNAL_ENTRY_LIMIT ? length + 1 : length);
    if (!damaged && RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) damaged = true;
    RegCloseKey(key);
    if (damaged) {
        length = 0;
        keyStale = true;
    }
}

bool journalWasDamaged() { return damaged; }
unsigned journalAppends() { return appends; }
// Out of line: the callers then reach the journal through these two, not each
// by an absolute address that needs a relocation of its own.
__attribute__((noinline)) int journalLength() { return length; }
__attribute__((noinline)) const JournalEntry &journalEntryAt(int place) { return entries[place]; }

bool appendJournal(const JournalEntry &entry) {
    if (length >= JOURNAL_ENTRY_LIMIT) return false;
    if (keyStale) {
        removeJournal();
        keyStale = false;
    }
    HKEY key = openJournalKey(true);
    if (!key) return false;
    // The value and the key are on the disk before the change they name is made.
    const bool written = writeEntry(key, length, entry) && RegFlushKey(key) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (written) {
        entries[length++] = entry;
        ++appends;
    }
    return written;
}

bool appendJournalPath(uint8_t kind, const char *path, const char *other, uint32_t size, uint32_t crc) {
    static JournalEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.kind = kind;
    if (!copyText(entry.path, path) || !copyText(entry.other, other)) return false;
    entry.size = size;
    entry.crc = crc;
    return appendJournal(entry);
}

void removeJournal() {
    removeKey(journalKeyPath);
    length = 0;
}

void rewriteJournal(const JournalEntry *kept, int count) {
    static JournalEntry copy[JOURNAL_ENTRY_LIMIT];
    if (count > JOURNAL_ENTRY_LIMIT) count = JOURNAL_ENTRY_LIMIT;
    for (int place = 0; place < count; ++place) copy[place] = kept[place];
    removeJournal();
    for (int place = 0; place < count; ++place) appendJournal(copy[place]);
}

bool makeJournaledFolder(const char *path, SECURITY_ATTRIBUTES *security) {
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES || !isGoneError(GetLastError())) return false;
    if (!appendJournalPath(JOURNAL_FOLDER, path)) return false;
    if (CreateDirectoryA(path, security)) return true;
    // Not made after all (somebody made it in between): the entry is taken back.
    dropLastJournalEntry();
    return false;
}

void dropLastJournalEntry() {
    if (length == 0) return;
    HKEY key = openJournalKey(true);
    char name[8];
    if (key && journalValueName(name, sizeof name, length - 1) && RegDeleteValueA(key, name) == ERROR_SUCCESS) {
        RegFlushKey(key);
        --length;
    }
    if (key) RegCloseKey(key);
}

bool takeRunMutex() {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, RUN_MUTEX_NAME);
    if (!mutex) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    return true;  // held by the process until it ends
}

// ---- keys the run writes --------------------------------------------------------

namespace {

// The value that says a saved copy is whole; it is never put back.
constexpr char SAVED_WHOLE_VALUE[] = "Saved whole";

// Copies every value of from to to; false when one cannot be read or written.
bool copyValues(HKEY from, HKEY to, bool skipMarker) {
    static char name[256];
    static BYTE data[RECORD_BYTE_LIMIT + 512];
    for (DWORD index = 0;; ++index) {
        DWORD nameSize = sizeof name, type = 0, dataSize = sizeof data;
        const LONG result = RegEnumValueA(from, index, name, &nameSize, nullptr, &type, data, &dataSize);
        if (result == ERROR_NO_MORE_ITEMS) return true;
        if (result != ERROR_SUCCESS) return false;
        if (skipMarker && lstrcmpiA(name, SAVED_WHOLE_VALUE) == 0) continue;
        if (RegSetValueExA(to, name, 0, type, data, dataSize) != ERROR_SUCCESS) return false;
    }
}

// Deletes every value of key (the first one again and again, as the
// enumeration shifts).
void clearValues(HKEY key) {
    static char name[256];
    for (int guard = 0; guard < 4096; ++guard) {
        DWORD nameSize = sizeof name;
        if (RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return;
        if (RegDeleteValueA(key, name) != ERROR_SUCCESS) return;
    }
}

// A saved key's path that no entry of the journal names yet.
bool freeSavedPath(char (&dest)[JOURNAL_PATH_SIZE]) {
    for (int number = length; number < JOURNAL_ENTRY_LIMIT * 2; ++number) {
        if (!formatText(dest, "%s saved %04d", journalKeyPath, number)) return false;
        bool named = false;
        for (int place = 0; place < length && !named; ++place)
            named = entries[place].kind == JOURNAL_KEY && lstrcmpiA(entries[place].other, dest) == 0;
        if (!named) return true;
    }
    return false;
}

}  // namespace

bool journalKeyChange(const char *keyPath) {
    static char savedPath[JOURNAL_PATH_SIZE];
    if (!freeSavedPath(savedPath)) return false;
    HKEY live = openKey(keyPath, KEY_QUERY_VALUE);
    const bool existed = live != nullptr;
    // The entry comes first: a copy that an ended run left half made is
    // found through it and goes; the key is not written before the copy is whole.
    if (!appendJournalPath(JOURNAL_KEY, keyPath, savedPath, existed ? 1 : 0)) {
        if (live) RegCloseKey(live);
        return false;
    }
    if (!existed) return true;
    removeKey(savedPath);
    HKEY saved = createKey(savedPath, KEY_ALL_ACCESS);
    bool whole = saved && copyValues(live, saved, false);
    static const BYTE one[] = {1};
    whole = whole && RegSetValueExA(saved, SAVED_WHOLE_VALUE, 0, REG_BINARY, one, sizeof one) == ERROR_SUCCESS &&
            RegFlushKey(saved) == ERROR_SUCCESS;
    if (saved) RegCloseKey(saved);
    RegCloseKey(live);
    if (!whole) {
        removeKey(savedPath);
        dropLastJournalEntry();
    }
    return whole;
}

void undoKeyChange(const JournalEntry &entry) {
    if (entry.size == 0) {
        // The run made the key: it goes (it holds values only).
        removeKey(entry.path);
        removeKey(entry.other);
        return;
    }
    HKEY saved = openKey(entry.other, KEY_QUERY_VALUE);
    const bool whole = saved && RegQueryValueExA(saved, SAVED_WHOLE_VALUE, nullptr, nullptr, nullptr, nullptr) ==
                                    ERROR_SUCCESS;
    // A copy that is not whole: the run was ended before it wrote the key.
    if (whole) {
        HKEY live = createKey(entry.path, KEY_ALL_ACCESS);
        if (live) {
            clearValues(live);
            copyValues(saved, live, true);
            RegFlushKey(live);
            RegCloseKey(live);
        }
    }
    if (saved) RegCloseKey(saved);
    removeKey(entry.other);
}

void settleKeyChange(const JournalEntry &entry) { removeKey(entry.other); }
