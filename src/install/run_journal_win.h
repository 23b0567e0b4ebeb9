// The run journal on the platform: its key under HKEY_LOCAL_MACHINE, each
// entry written and flushed before the change it names, and the run mutex.
#pragma once
#include <windows.h>

#include "install/run_journal.h"

// The journal's key under HKEY_LOCAL_MACHINE: JOURNAL_KEY_PATH. Tests that run
// side by side in one prefix point it at a key of their own.
extern const char *journalKeyPath;
// Reads the journal that an ended run left, if any, into the journal kept in
// memory. A journal with an entry that is cut or damaged is not acted on:
// nothing it names is touched (journalWasDamaged tells), and the key goes
// when this run starts its own.
void loadEndedJournal();
bool journalWasDamaged();
// The entries in memory, in the order they were written: the ended run's
// first, then this run's.
int journalLength();
const JournalEntry &journalEntryAt(int place);
// How many entries this process has appended: a roll-back that finds the
// count unchanged since the last one has nothing new to undo.
unsigned journalAppends();
// Writes one entry as the journal's next value and flushes the key; false
// (nothing recorded) when the key cannot be written or the journal is full.
bool appendJournal(const JournalEntry &entry);
bool appendJournalPath(uint8_t kind, const char *path, const char *other = "", uint32_t size = 0, uint32_t crc = 0);
// Takes back the last entry, for a change that was not made after all (its
// name was taken by something else, which the entry must not name).
void dropLastJournalEntry();
// Writes the journal anew as the first count entries of entries (the part a
// roll-back could not undo); with none the key goes.
void rewriteJournal(const JournalEntry *entries, int count);
// Removes the key and forgets every entry.
void removeJournal();
// Makes a folder that does not exist yet, journaled before it is made. True
// when this run made it; a folder that exists is no error and is not journaled.
bool makeJournaledFolder(const char *path, SECURITY_ATTRIBUTES *security);

// Journals that this run writes the key at keyPath below HKEY_LOCAL_MACHINE,
// before it is written: whether it existed, and a copy of its values in a
// key of the journal's own, whole before the entry counts. False (the key
// must not be written) when the journal or the copy cannot be written.
bool journalKeyChange(const char *keyPath);
// Puts a journaled key back as it was before the run: its saved values in
// place of the run's, or no key when the run made it. The saved copy goes.
void undoKeyChange(const JournalEntry &entry);
// The run is complete: the saved copy of a journaled key goes.
void settleKeyChange(const JournalEntry &entry);

// Takes the run mutex; false when another setup or the uninstaller holds it.
// The mutex is held until the process ends.
bool takeRunMutex();
