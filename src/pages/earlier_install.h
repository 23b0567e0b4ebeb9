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
