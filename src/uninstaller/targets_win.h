// What the removal will take, gathered and tried before anything goes: every
// recorded file that still holds the bytes placed and every recorded link
// that still points where it was written to point. Windows side.
#pragma once
#include <windows.h>

#include "install/registration_details.h"
#include "install/shortcut_table.h"
#include "uninstaller/uninstaller_win.h"

struct Target {
    char path[COPY_PATH_SIZE];
    bool ownFile;        // the uninstaller's own file, which goes last
    bool link;           // a shell link of the record: removed as it is
    PlacedBytes wanted;  // a file: the bytes it must still hold when it goes
};
constexpr int MAX_TARGETS = MANIFEST_ROWS + SHORTCUT_COUNT + 64;
extern Target targets[MAX_TARGETS];
extern int targetCount;

// Decides what goes; what stays is named in run.report, and
// run.recordedPartsStay and run.keepEverything are set.
void gatherTargets(Mode mode);
// Puts the question listing the files in use into run.question; false when
// every file is free.
bool filesInUse();
