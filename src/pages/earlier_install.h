// The directory of an earlier installation as the destination page's two
// pieces, so that installing again updates it. Portable.
#pragma once
#include <cstddef>

// Splits dir at its last "\" into browsePath (a drive root keeps its "\":
// C:\Quelt gives C:\ and Quelt) and folderName, so that joining them again by
// the length rule gives dir; one closing "\" of dir is ignored. False, both
// left unchanged, when dir is not an absolute directory (state/absolute_dir.h:
// the rule "Next" and the uninstaller apply too) or a piece does not fit.
bool splitInstallDir(const char *dir, char *browsePath, size_t browseSize, char *folderName, size_t folderSize);

// Compares two version texts of dotted numbers ("1.10" is newer than "1.9",
// "2" the same as "2.0"): each part by the number its digits give, a part
// that is missing or holds no digits counting as 0, and whatever follows a
// part's digits ignored. Negative, 0 or positive as older is less than, the
// same as or greater than newer. A null text counts as empty.
int compareVersions(const char *older, const char *newer);
