// "The file is gone": the two errors the platform gives for a name that is
// not there, the file itself or a folder on its way.
#pragma once
#include <windows.h>

inline bool isGoneError(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
