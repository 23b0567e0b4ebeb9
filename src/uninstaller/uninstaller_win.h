// The uninstaller's one record of its run, which its parts on the platform
// share: the installation the entry names, its record, the closing message.
#pragma once
#include <windows.h>

#include "install/run_journal.h"
#include "state/constants.h"

struct Installation {
    char installDir[PATH_SIZE];
    char shortcutDir[PATH_SIZE];         // empty when the entry names none that can be proved
    char refusedShortcutDir[PATH_SIZE];  // what it named instead, kept and named
};

// Where the removal runs: in place, from the installation itself (its own
// file waits for the restart), or from the temporary copy.
enum Mode { IN_PLACE, FROM_COPY };

struct UninstallRun {
    Installation installation;
    // The entry's record of what the installation made (install/run_journal.h):
    // its folders, links with their targets and placed files with their bytes.
    // Only what it names is removed; without a whole record nothing is, and
    // the entry stays.
    InstallRecord record;
    bool recordKnown;
    char report[MESSAGE_TEXT_SIZE];    // the closing message
    char question[MESSAGE_TEXT_SIZE];  // the question or warning being asked
    char selfPath[PATH_SIZE];          // this program's file
    bool ninetyFive;                   // the 95 family: no MoveFileExA, no DELETE access
    // Something the record names stays (a changed file, a link, a record
    // that cannot be read): the entry, the application path and the
    // uninstaller stay with it, so that the removal can be run again.
    bool recordedPartsStay;
    // The installation folder is a link: nothing of the record is touched,
    // the Start Menu's links and folders included.
    bool keepEverything;
    // A removal that failed (not a part kept on purpose): the entry and the
    // uninstaller stay as well.
    bool failed;
};
extern UninstallRun run;

// A message box with the uninstaller's caption.
void show(const char *text, UINT icon);
