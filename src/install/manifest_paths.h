// The longest paths the copy makes from a source directory and an
// installation directory, measured as the platform's file functions measure
// them: bytes on the 95 family, characters on the NT family. Portable.
#pragma once
#include <cstddef>

#include "state/absolute_dir.h"
#include "state/windows_family.h"

// The longest path the ANSI file functions take: MAX_PATH less its terminator.
constexpr size_t MAX_FILE_PATH_LENGTH = 259;

// The longest medium or payload file path in sourceDir (each row's source
// name joined by the last-character rule).
size_t longestSourcePath(const char *sourceDir, PathMeasure measure);
// The longest file path the copy makes under installDir: a row's final name
// and its temporary and backup names in the row's folder.
size_t longestInstalledPath(const char *installDir, PathMeasure measure);
// The longest folder the copy makes: installDir itself, \pages and \audio.
size_t longestInstalledFolder(const char *installDir, PathMeasure measure);

// The largest installDir length (in the unit of the measure) whose files and
// folders all fit: the figure the length rule comes down to.
size_t largestInstallDirLength();

inline bool sourceDirFits(const char *sourceDir, PathMeasure measure) {
    return longestSourcePath(sourceDir, measure) <= MAX_FILE_PATH_LENGTH;
}
inline bool installDirFits(const char *installDir, PathMeasure measure) {
    return longestInstalledPath(installDir, measure) <= MAX_FILE_PATH_LENGTH &&
           longestInstalledFolder(installDir, measure) <= MAX_FOLDER_PATH_LENGTH;
}
