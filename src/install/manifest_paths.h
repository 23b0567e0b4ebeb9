// The longest paths the manifest makes from a source directory and an
// installation directory, measured against what the file functions take.
// Portable.
#pragma once
#include <cstddef>

// The longest path the ANSI file functions take, in characters.
constexpr size_t MAX_FILE_PATH_CHARACTERS = 259;

// Characters of the longest medium or payload file path in sourceDir (each
// row's source name joined by the last-character rule).
size_t longestSourcePath(const char *sourceDir);
// Characters of the longest installed file path under installDir.
size_t longestInstalledPath(const char *installDir);

inline bool sourceDirFits(const char *sourceDir) {
    return longestSourcePath(sourceDir) <= MAX_FILE_PATH_CHARACTERS;
}
inline bool installDirFits(const char *installDir) {
    return longestInstalledPath(installDir) <= MAX_FILE_PATH_CHARACTERS;
}
