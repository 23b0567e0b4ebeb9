// The rule for a folder the product may own, on this machine: its system's
// folders gathered from the platform, and a folder's spellings as the
// platform gives them. Windows side; the rule itself is state/owned_folder.h.
#pragma once
#include <windows.h>

#include "state/constants.h"
#include "state/owned_folder.h"

// The Windows, system, Program Files (the 64-bit one too, where the system
// has one), Common Files, profile, all-users data and StartUp folders of
// this machine, each from every source that names it (the shell, the
// registry, the environment, the Windows directory), in its canonical and
// its short spelling. Gathered on the first call; the list stays.
const SystemFolderList &systemFolders();
// Gathers afresh into list (the Windows-side tests watch one source at a time).
void gatherSystemFolders(SystemFolderList &list);

// The platform's full path of path into dest (size bytes), without a closing
// "\" below a root; false, dest emptied, when there is none or it does not fit.
bool canonicalPath(const char *path, char *dest, DWORD size);
// The short form of an existing folder ("C:\PROGRA~1"), canonical as well;
// false, dest emptied, where the platform gives none.
bool shortPath(const char *path, char *dest, DWORD size);

// The spellings of a folder the rule compares: its canonical full path (no
// closing "\" below a root) and, where the folder exists, its short form.
struct FolderSpellings {
    char canonical[PATH_SIZE];
    char shortForm[PATH_SIZE];  // "" when the folder does not exist or has no other
};
// False, both emptied, when the platform gives no full path of dir.
bool spellFolder(const char *dir, FolderSpellings &spellings);

// judgeOwnedFolder on dir's spellings and this machine's folders.
OwnedJudgement judgeFolderHere(const char *dir);
