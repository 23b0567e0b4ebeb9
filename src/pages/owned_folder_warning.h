// The warnings of the owned-folder rule (state/owned_folder.h) on the
// destination page and the shortcut page: each names the folder and says
// why. Portable.
#pragma once
#include <cstddef>

#include "state/constants.h"
#include "state/owned_folder.h"

// What the folder would hold.
enum OwnedUse { FOR_INSTALLATION, FOR_SHORTCUTS };

// The warning for dir, refused as judged (list: the system folders it was
// judged by). False, dest emptied, for OWNED_OK. Cut cleanly when it outgrows dest.
bool formatOwnedFolderWarning(char *dest, size_t size, OwnedUse use, const char *dir, const OwnedJudgement &judged,
                              const SystemFolderList &list);

// A typed directory or shortcut folder, or one of its parents, that is a file.
inline constexpr char FILE_IN_DIRECTORY_TEXT[] =
    "%s is a file, not a folder, so the installation directory cannot be made there. Choose another directory.";
inline constexpr char FILE_IN_SHORTCUT_FOLDER_TEXT[] =
    "%s is a file, not a folder, so the shortcut folder cannot be made there. Choose another folder.";
// A typed shortcut folder on a share.
inline constexpr char SHORTCUT_ON_SHARE_TEXT[] =
    "%s is on a share. The shortcut folder must lie on a drive, where " DESCRIBED_NAME
    "'s uninstaller can remove the shortcuts again. Choose a folder on a drive.";
