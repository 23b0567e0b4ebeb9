// Bounded writes into fixed character buffers: these helpers and the path
// joins of state/path_join.h, which keep the same bounds, are the only way
// this program writes a string into a fixed buffer. Portable; no platform headers.
#pragma once
#include <cstdarg>
#include <cstddef>

// Each helper is given the buffer's whole size. copy and append refuse a
// result that would not fit (returning false) and leave the buffer as it was;
// format always terminates and cuts at the end, returning false when it cut.
bool copyTextTo(char *dest, size_t size, const char *src);
bool appendTextTo(char *dest, size_t size, const char *src);
bool formatTextTo(char *dest, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
bool formatTextVa(char *dest, size_t size, const char *format, va_list args);
size_t textLength(const char *text);

// The same helpers for arrays, which take the size from the array itself.
template <size_t N> bool copyText(char (&dest)[N], const char *src) {
    return copyTextTo(dest, N, src);
}
template <size_t N> bool appendText(char (&dest)[N], const char *src) {
    return appendTextTo(dest, N, src);
}
template <size_t N> bool formatText(char (&dest)[N], const char *format, ...)
    __attribute__((format(printf, 2, 3)));
template <size_t N> bool formatText(char (&dest)[N], const char *format, ...) {
    va_list args;
    va_start(args, format);
    bool whole = formatTextVa(dest, N, format, args);
    va_end(args);
    return whole;
}

// A list of lines under a heading in a message of fixed size, which ends
// with UNREMOVED_FILES_MORE once it is full: the setup's list of files a
// roll-back could not remove and the uninstaller's report are written so.
inline constexpr char UNREMOVED_FILES_MORE[] = "\n...";
// Adds one path on a line of its own to the list in dest. Room for
// UNREMOVED_FILES_MORE is always kept: the first path that does not fit ends
// the list with it and later ones are dropped. Returns false when the path
// was not listed.
bool listUnremovedFile(char *dest, size_t size, const char *path);
