// Reading a REG_SZ value into a fixed buffer: the registry does not promise a
// terminator, so the one reader of every program terminates what it read.
#pragma once
#include <windows.h>

#include <cstddef>

// The text of value name under key into dest (size bytes, at least 1),
// always terminated; false, with dest empty, when the value is missing, is
// not a REG_SZ or does not fit.
bool readRegistryText(HKEY key, const char *name, char *dest, DWORD size);

template <size_t N>
bool readRegistryText(HKEY key, const char *name, char (&dest)[N]) {
    return readRegistryText(key, name, dest, static_cast<DWORD>(N));
}
