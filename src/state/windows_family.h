// The two families of the platform and how each one's file functions count
// the length of a path. Portable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/lead_bytes.h"

// GetVersion with the top bit set and a major version of 4 or more.
inline bool isWindows95Family(uint32_t windowsVersion) {
    return (windowsVersion & 0x80000000u) != 0 && (windowsVersion & 0xFFu) >= 4;
}

// The 95 family takes an ANSI path as it is and counts its bytes; the NT
// family converts it first and counts the characters (a double-byte
// character of the code page is one character there, two bytes here).
enum PathMeasure { MEASURE_CHARACTERS, MEASURE_BYTES };

inline PathMeasure pathMeasureFor(uint32_t windowsVersion) {
    return isWindows95Family(windowsVersion) ? MEASURE_BYTES : MEASURE_CHARACTERS;
}

// The length of path as the file functions of that family count it.
inline size_t measuredLength(const char *path, PathMeasure measure) {
    if (!path) return 0;
    if (measure == MEASURE_CHARACTERS) return characterCount(path);
    size_t bytes = 0;
    while (path[bytes]) ++bytes;
    return bytes;
}
