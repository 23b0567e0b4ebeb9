// The written record of a run and of an installation: the run journal that
// the setup keeps while it changes the disk, and the uninstall record of
// paths that a complete run leaves for the uninstaller. Their entries, how
// each is written as bytes and read back (whole or refused), and how records
// of several runs merge by path. Portable; no platform headers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/constants.h"

// The longest path an entry holds, terminator included: every path the copy
// makes, every folder and link fits the ANSI file functions (259 characters).
constexpr size_t JOURNAL_PATH_SIZE = 264;

// What one entry says. The journal holds all kinds; the uninstall record
// only folders, links and placed files.
enum JournalKind : uint8_t {
    JOURNAL_RUN = 1,        // path: the installation directory of the run; size: its nonce
    JOURNAL_FOLDER = 2,     // path: a folder the run makes (written before it is made)
    JOURNAL_TEMPORARY = 3,  // path: a row's temporary file the run makes new
    JOURNAL_ASIDE = 4,      // path: a row's name; other: the backup it is renamed to; size, crc: its bytes
    JOURNAL_PLACED = 5,     // path: a row's file the run places; size, crc: the bytes placed
    JOURNAL_LINK = 6,       // path: a link the run writes; other: its target
    JOURNAL_COMPLETE = 7,   // the run is complete: its record is written, what is aside may go
    JOURNAL_KEY = 8,        // path: a key below HKEY_LOCAL_MACHINE the run writes; other: the key its
                            // earlier values are saved in; size: 1 when it existed before the run
};

struct JournalEntry {
    uint8_t kind;
    char path[JOURNAL_PATH_SIZE];
    char other[JOURNAL_PATH_SIZE];
    uint32_t size;
    uint32_t crc;
};

// One entry as bytes: its kind, its fields (a text as a 16-bit little-endian
// length and its bytes, a number as four little-endian bytes), then the
// CRC-32 of all of that. The largest entry takes JOURNAL_ENTRY_BYTES.
constexpr size_t JOURNAL_ENTRY_BYTES = 1 + 2 * (2 + JOURNAL_PATH_SIZE - 1) + 4 + 4 + 4;
// The bytes of entry in dest; 0 when the entry is not well formed (an unknown
// kind, a text that is empty where one is needed, too long or unterminated)
// or does not fit size.
size_t encodeJournalEntry(const JournalEntry &entry, uint8_t *dest, size_t size);
// Reads one entry that takes exactly length bytes. False, entry cleared, for
// anything else: a cut, a damaged byte, bytes after the end, a text with a
// zero byte in it.
bool decodeJournalEntry(const uint8_t *bytes, size_t length, JournalEntry &entry);

// Two paths name the same thing: equal but for the case of ASCII letters.
bool samePath(const char *a, const char *b);

// ---- the uninstall record -----------------------------------------------------

// The record of what the installation made, one value of the uninstall
// entry: the folders (installation directory, subfolders, each typed parent,
// each Start Menu folder), the links with their targets, and the placed files
// with their size and CRC-32. The uninstaller removes nothing else.
// Its bytes: "QREC", a 16-bit count, each entry as a 16-bit length and its
// bytes, then the CRC-32 of everything before. The 95 family keeps at most
// 16,300 bytes in one registry value: the record stays below that, and the
// setup makes no more typed parents than the record can name.
constexpr int RECORD_ENTRY_LIMIT = 64;
constexpr size_t RECORD_BYTE_LIMIT = 16000;
constexpr int RECORD_PARENT_LIMIT = 16;
struct InstallRecord {
    int count;
    JournalEntry entries[RECORD_ENTRY_LIMIT];
};
inline constexpr char RECORD_VALUE[] = "Record";

// Adds a folder, link or placed file to the record: one of the same path
// takes its place (a link its target, a file its bytes), a folder already
// named stays once. False when the record is full or the entry is of another kind.
bool mergeRecordEntry(InstallRecord &record, const JournalEntry &entry);
// The record as bytes; 0 when it passes RECORD_BYTE_LIMIT or size.
size_t encodeInstallRecord(const InstallRecord &record, uint8_t *dest, size_t size);
// Reads a whole record; false, record emptied, for a cut or damaged one.
bool decodeInstallRecord(const uint8_t *bytes, size_t length, InstallRecord &record);
// The record's folders deepest first (longer paths first), so that a folder
// comes after everything recorded inside it: order receives entry indexes.
int recordFoldersDeepestFirst(const InstallRecord &record, int *order, int size);

// ---- where the journal lives, and one run at a time ---------------------------

// The journal of the run in progress: a key of its own under
// HKEY_LOCAL_MACHINE\SOFTWARE, one binary value per entry, named by its
// place ("0000", "0001", ...). Appending is one value written and the key
// flushed, so an entry is either wholly there or not at all, whenever the
// process ends; the key goes when the run has ended cleanly.
inline constexpr char JOURNAL_KEY_PATH[] = "SOFTWARE\\" DESCRIBED_NAME " setup journal";
constexpr int JOURNAL_ENTRY_LIMIT = 512;
// "%04d" of an entry's place.
bool journalValueName(char *dest, size_t size, int place);

// The named mutex that the setup and the uninstaller each hold while they
// run: neither starts while the other runs, nor a second setup. No "\" in
// it, so that every family takes it as a plain name.
inline constexpr char RUN_MUTEX_NAME[] = DESCRIBED_NAME " setup and removal";
inline constexpr char SETUP_BUSY_TEXT[] =
    "Another setup of " DESCRIBED_NAME " or its uninstaller is running. Close it, then start this setup again.";
inline constexpr char REMOVAL_BUSY_TEXT[] =
    "A setup of " DESCRIBED_NAME " is running. Close it, then start the uninstaller again.";
// A setup that was ended from outside left its journal: what it changed is
// not in the record, and only the next setup can undo or finish it.
inline constexpr char REMOVAL_AFTER_ENDED_SETUP_TEXT[] =
    "A setup of " DESCRIBED_NAME " was ended before it had finished. Start the setup again and let it finish or "
    "cancel it, then start the uninstaller again.";
