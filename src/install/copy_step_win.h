// The copy engine: places one manifest row at a time under names nobody can
// foresee, keeps what it replaces aside until the run ends, and undoes a run.
#pragma once
#include <windows.h>

#include <cstdint>

// Where a run's spare-name nonces come from: the platform's random numbers
// mixed with the clock, the process and an address. A test may point it at a
// sequence of its own, to stand things at the names the run will choose.
extern uint32_t (*spareNonceSource)();

// The start of a copy: clears the engine's record, draws the run's nonce,
// removes what an ended run left (its temporary row files in the three
// folders, its payload folders in the temporary directory), takes up the
// backups an interrupted run kept, and makes the two subfolders, noting in
// madeFolders those this run made.
void beginCopy();
// The start of the run's changes on disk: a journal an ended run left into
// another directory is undone, one left into this directory is continued (its
// folders and files count as this run's), and a new journal is written and
// flushed. The destination page calls it before it makes a folder; beginCopy
// calls it too. False when the journal cannot be written: the run must not go on.
bool beginRunJournal();
// Places one row: copyFrom, copyTo name it for a report. False when the row
// failed; the run's earlier rows and backups stay recorded for the roll-back.
bool placeCopyRow(int row);
// After the last row: every placed file is flushed to the disk in one pass,
// and the payload folder goes. False when a file could not be flushed; the
// row is named in copyFrom and copyTo as for any other failure.
bool finishCopy();
// A confirmed cancel or a failure, before or after the copy's end: removes
// what this run placed, puts every earlier file back from its backup, removes
// the folders this run made and the payload folder. Files that stay are named
// in one warning owned by the active window. A second call does nothing.
void rollBackCopy();
// Before a link is written at linkPath (of the shortcut table's row, in
// folder): an earlier plain file there (an earlier installation's link, say)
// is renamed aside to a backup name of folder, journaled first with its bytes,
// as a row's earlier file is, so that a roll-back puts it back and a complete
// run removes it. One the journal names as a link already is the ended run's
// own and is simply replaced; a link entry or a folder there is left as it is.
// False when the earlier file cannot be kept (it is held open, say): the link
// must not be written.
bool keepEarlierLink(const char *linkPath, const char *folder, int row);
// A spare file the run made takes the name at path. The NT family replaces
// a file still at the name in one step; the 95 family has no replacing
// rename, so such a file is deleted first (never a link: the delete would
// reach what it points at), and its backup makes the gap harmless.
bool giveSpareItsName(const char *spare, const char *path);
// The run is complete: the backups of the replaced files go. The shortcut
// page calls it once everything is written; afterwards a roll-back has
// nothing left to undo.
void commitPlacedRows();
