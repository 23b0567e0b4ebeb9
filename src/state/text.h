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
