// Bounded copy, append and format into fixed buffers.
#include "state/text.h"

#include <cstdio>
#include <cstring>

#include "state/lead_bytes.h"
#include "state/system_format.h"

size_t textLength(const char *text) { return text ? strlen(text) : 0; }

bool copyTextTo(char *dest, size_t size, const char *src) {
    size_t length = textLength(src);
    if (!dest || length >= size) return false;
    memmove(dest, src ? src : "", length);
    dest[length] = 0;
    return true;
}

bool appendTextTo(char *dest, size_t size, const char *src) {
    if (!dest || size == 0) return false;
    size_t have = strnlen(dest, size);
    size_t length = textLength(src);
    if (have >= size || length >= size - have) return false;
    memmove(dest + have, src ? src : "", length);
    dest[have + length] = 0;
    return true;
}

bool formatTextVa(char *dest, size_t size, const char *format, va_list args) {
    if (!dest || size == 0) return false;
#ifdef _WIN32
    // The system C runtime's own formatter, which every msvcrt.dll has; the
    // runtime's C99 one would bring its whole printf engine into the program.
    // It leaves a result of exactly the count unterminated and reports a cut
    // with -1, having written what fitted.
    int written = systemFormat(dest, size - 1, format, args);
    dest[size - 1] = 0;
    if (written >= 0) return true;
#else
    int wanted = vsnprintf(dest, size, format, args);
    if (wanted < 0) {
        dest[0] = 0;
        return false;
    }
    if (static_cast<size_t>(wanted) < size) return true;
#endif
    // Cut: never leave the first byte of a double-byte character at the end.
    dest[characterBoundary(dest, size - 1)] = 0;
    return false;
}

bool formatTextTo(char *dest, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    bool whole = formatTextVa(dest, size, format, args);
    va_end(args);
    return whole;
}
