// The three ways this program joins a directory and a name. Portable.
#pragma once
#include <cstddef>

// Each writes dir + separator + name into dest (dest may be dir itself, for
// appending in place) and refuses, leaving dest unchanged, when the result
// would not fit in size bytes.
//
// (a) length rule: a "\" only when dir is longer than 3 characters, so a drive
//     root (C:\) takes the name directly and an empty dir gives the bare name.
bool joinByLength(char *dest, size_t size, const char *dir, const char *name);
// (b) last-character rule: a "\" unless dir already ends with one.
bool joinByLastChar(char *dest, size_t size, const char *dir, const char *name);
// (c) no test: the name brings its own leading "\".
bool joinDirect(char *dest, size_t size, const char *dir, const char *name);

template <size_t N> bool joinByLength(char (&dest)[N], const char *dir, const char *name) {
    return joinByLength(dest, N, dir, name);
}
template <size_t N> bool joinByLastChar(char (&dest)[N], const char *dir, const char *name) {
    return joinByLastChar(dest, N, dir, name);
}
template <size_t N> bool joinDirect(char (&dest)[N], const char *dir, const char *name) {
    return joinDirect(dest, N, dir, name);
}
