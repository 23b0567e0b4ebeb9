// What stands at a name, by its attributes: a folder, or a file that is no
// folder. Neither looks for links (state/link_check_win.h does): a link to a
// folder counts as a folder here.
#pragma once
#include <windows.h>

inline bool isFolder(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool isFile(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
