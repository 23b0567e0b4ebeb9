// The uninstall entry as the uninstaller reads it: "Progdir", "Scdir" and the
// record of what the installation made, each folder judged by the setup's
// own rule before anything is looked at. Windows side.
#pragma once
#include <windows.h>

#include "uninstaller/uninstaller_win.h"

// A folder read from the registry that this uninstaller may work in: by the
// setup's own rule, in its canonical and its short spelling.
bool provable(const char *registered);

enum Found { FOUND, NOT_FOUND, REFUSED };
// Reads the installation the setup registered into run.installation and its
// record into run.record. "Progdir" must be provable; a "Scdir" that is not
// only leaves the links alone.
Found readInstallation();
// Whether this program runs from the installation the entry names.
bool runsFrom(const char *installDir);
// The journal of a setup that was ended from outside: its backups and files
// are that setup's to undo or finish, none of them in the record.
bool endedSetupLeftItsJournal();
