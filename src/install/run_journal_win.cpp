// The run journal on the platform: one registry value per entry under a key
// of its own, each flushed before the change it names is made.
#include "install/run_journal_win.h"

#include <cstring>

#include "state/file_gone_win.h"

const char *journalKeyPath = JOURNAL_KEY_PATH;

namespace {

JournalEntry entries[JOURNAL_ENTRY_LIMIT];
int length;
bool damaged;
bool keyStale;  // the key holds a damaged journal that this run has not yet replaced
unsigned appends;

HKEY openJournalKey(bool create) {
    HKEY key = nullptr;
    if (create) {
        char noClass[] = "";
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, journalKeyPath, 0, noClass, REG_OPTION_NON_VOLATILE,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return nullptr;
        return key;
    }
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, journalKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return nullptr;
    return key;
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
        DWORD type = 0, size = sizeof bytes;
        const LONG result = RegQueryValueExA(key, name, nullptr, &type, bytes, &size);
        if (result == ERROR_FILE_NOT_FOUND) break;
        if (result != ERROR_SUCCESS || type != REG_BINARY || !decodeJournalEntry(bytes, size, entries[place])) {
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
int journalLength() { return length; }
const JournalEntry &journalEntryAt(int place) { return entries[place]; }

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
    if (lstrlenA(path) >= int(sizeof entry.path) || lstrlenA(other) >= int(sizeof entry.other)) return false;
    lstrcpynA(entry.path, path, sizeof entry.path);
    lstrcpynA(entry.other, other, sizeof entry.other);
    entry.size = size;
    entry.crc = crc;
    return appendJournal(entry);
}

void removeJournal() {
    // The key holds values only, so every family deletes it in one call.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, journalKeyPath);
    RegFlushKey(HKEY_LOCAL_MACHINE);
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
