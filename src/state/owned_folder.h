// The one rule for a folder the product may own (its installation directory,
// its shortcut folder), kept by the destination page, the earlier
// installation's proposal, the shortcut page and the uninstaller alike: never
// a drive root, one of the system's folders or a folder above one, never the
// StartUp folder or a folder in it. Portable: the platform gathers the
// system's folders (state/owned_folder_win.h), this file compares.
#pragma once
#include <cstddef>

// The system's folders, in the order their warnings name them.
enum SystemFolderKind {
    SYSTEM_WINDOWS,
    SYSTEM_SYSTEM,
    SYSTEM_PROGRAM_FILES,
    SYSTEM_COMMON_FILES,
    SYSTEM_PROFILE,
    SYSTEM_ALL_USERS,
    SYSTEM_STARTUP,  // every program in it starts at log-on: not even a folder below it
    SYSTEM_FOLDER_KINDS
};
// "the %s folder": Windows, system, Program Files, ...
const char *systemFolderKindName(SystemFolderKind kind);

// The platform reports these folders in fewer than MAX_PATH characters.
constexpr size_t SYSTEM_FOLDER_SIZE = 260;
constexpr int MAX_SYSTEM_FOLDERS = 32;

// One folder of the system in its canonical spelling (no closing "\") and
// its short one ("" where it has none or the platform gave none).
struct SystemFolder {
    SystemFolderKind kind;
    char path[SYSTEM_FOLDER_SIZE];
    char shortPath[SYSTEM_FOLDER_SIZE];
};
struct SystemFolderList {
    SystemFolder folders[MAX_SYSTEM_FOLDERS];
    int count;
};

// Adds one folder; its closing "\" is dropped. A folder that is no absolute
// directory (state/absolute_dir.h), does not fit or is in the list already
// (in either spelling, of any kind) is left out. False only when the list is full.
bool addSystemFolder(SystemFolderList &list, SystemFolderKind kind, const char *path, const char *shortPath);

enum OwnedVerdict {
    OWNED_OK,
    OWNED_NOT_ON_DRIVE,      // no absolute directory: relative, a share, a device or long-path prefix
    OWNED_DRIVE_ROOT,        // X:\ itself
    OWNED_SYSTEM_FOLDER,     // one of the system's folders itself
    OWNED_ABOVE_SYSTEM,      // a folder that holds one of them (C:\users holds the profile)
    OWNED_IN_STARTUP,        // a folder in the StartUp folder
};
struct OwnedJudgement {
    OwnedVerdict verdict;
    int folder;  // the system folder at fault, an index in the list; -1 for none
};

// Judges a folder by every spelling the platform gives of it (its canonical
// form first, then its short form; empty ones are skipped): each must pass.
// Compared as the file system compares, ASCII letters in either case and a
// double-byte character as it is.
OwnedJudgement judgeOwnedFolder(const char *const *spellings, int count, const SystemFolderList &list);

// Two paths name the same folder: equal but for the case of ASCII letters
// (double-byte characters compared as they are).
bool sameFolder(const char *a, const char *b);
// path lies below folder (a "\" follows folder's last character in path).
bool liesBelow(const char *path, const char *folder);
