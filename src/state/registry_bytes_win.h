// Reading a REG_BINARY value into a fixed buffer: the one reader of the
// setup's journal and record and of the uninstaller's record.
#pragma once
#include <windows.h>

#include <cstdint>

// The bytes of value name under key into dest; *size is the room in dest on
// the way in and the bytes read on the way out (0 on any failure).
// ERROR_SUCCESS only for a REG_BINARY value that fits; ERROR_FILE_NOT_FOUND
// for a missing value, ERROR_INVALID_DATATYPE for a value of another type,
// else the registry's own error (ERROR_MORE_DATA for one that does not fit).
LONG readRegistryBytes(HKEY key, const char *name, uint8_t *dest, DWORD *size);
