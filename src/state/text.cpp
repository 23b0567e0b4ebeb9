// Bounded copy, append and format into fixed buffers.
#include "state/text.h"

#include <cstring>

#include "state/lead_bytes.h"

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

namespace {

// The output of one format: bytes past the buffer's last place are counted, not written.
struct FormatSink {
    char *dest;
    size_t room;  // bytes that may be written, the terminator's place excluded
    size_t length;
};

void put(FormatSink &sink, char c, size_t times = 1) {
    for (; times; --times, ++sink.length)
        if (sink.length < sink.room) sink.dest[sink.length] = c;
}

void putText(FormatSink &sink, const char *text, size_t count) {
    for (size_t at = 0; at < count; ++at) put(sink, text[at]);
}

// A number read at the format's place: digits (held below a million), or "*"
// taken from the arguments.
int readCount(const char *&at, va_list *args) {
    if (*at == '*') {
        ++at;
        return va_arg(*args, int);
    }
    int count = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        if (count < 100000) count = count * 10 + (*at - '0');
    return count;
}

}  // namespace

// The setup's own bounded formatter, as C99's vsnprintf for the conversions
// this program writes: %s, %c, %d, %i, %u, %x, %X and %%, with the flags "-"
// and "0", a width, a precision (digits or "*") and the length "l". Answers
// the length of the whole text; what fits is written and terminated.
static size_t formatBounded(char *dest, size_t size, const char *format, va_list given) {
    // A copy of its own, whose address the helpers take on every platform.
    va_list args;
    va_copy(args, given);
    FormatSink sink = {dest, size ? size - 1 : 0, 0};
    for (const char *at = format; *at; ++at) {
        if (*at != '%') {
            put(sink, *at);
            continue;
        }
        const char *const conversion = at++;
        bool left = false, zeros = false;
        for (;; ++at) {
            if (*at == '-') left = true;
            else if (*at == '0') zeros = true;
            else break;
        }
        const int widthGiven = readCount(at, &args);
        // A negative width from "*" is the flag "-" and its magnitude.
        if (widthGiven < 0) left = true;
        const size_t width = widthGiven < 0 ? 0u - static_cast<size_t>(widthGiven) : static_cast<size_t>(widthGiven);
        int precision = -1;
        if (*at == '.') {
            ++at;
            precision = readCount(at, &args);
            if (precision < 0) precision = -1;
        }
        const bool isLong = *at == 'l';
        if (isLong) ++at;
        char digits[24];
        const char *body = digits;
        size_t bodyLength = 0;
        char sign = 0;
        size_t leadingZeros = 0;
        switch (*at) {
        case '%':
            put(sink, '%');
            continue;
        case 'c':
            digits[0] = static_cast<char>(va_arg(args, int));
            bodyLength = 1;
            zeros = false;
            break;
        case 's':
            body = va_arg(args, const char *);
            if (!body) body = "(null)";
            while ((precision < 0 || bodyLength < static_cast<size_t>(precision)) && body[bodyLength]) ++bodyLength;
            zeros = false;
            break;
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            unsigned long value;
            const bool isSigned = *at == 'd' || *at == 'i';
            if (isSigned) {
                const long number = isLong ? va_arg(args, long) : va_arg(args, int);
                if (number < 0) sign = '-';
                value = number < 0 ? 0ul - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
            } else {
                value = isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned);
            }
            const unsigned base = isSigned || *at == 'u' ? 10 : 16;
            const char *const letters = *at == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            char *end = digits + sizeof digits;
            char *first = end;
            // Precision 0 writes nothing for the value 0.
            for (; value || (first == end && precision != 0); value /= base) *--first = letters[value % base];
            body = first;
            bodyLength = static_cast<size_t>(end - first);
            if (precision >= 0) {
                zeros = false;
                const size_t least = static_cast<size_t>(precision);
                if (least > bodyLength) leadingZeros = least - bodyLength;
            }
            break;
        }
        default:
            // Not a conversion of this formatter: written as it stands.
            if (!*at) --at;
            putText(sink, conversion, static_cast<size_t>(at - conversion + 1));
            continue;
        }
        const size_t used = (sign ? 1 : 0) + leadingZeros + bodyLength;
        const size_t pad = width > used ? width - used : 0;
        if (!left && !zeros) put(sink, ' ', pad);
        if (sign) put(sink, sign);
        if (!left && zeros) put(sink, '0', pad);
        put(sink, '0', leadingZeros);
        putText(sink, body, bodyLength);
        if (left) put(sink, ' ', pad);
    }
    va_end(args);
    if (size) dest[sink.length < sink.room ? sink.length : sink.room] = 0;
    return sink.length;
}

bool formatTextVa(char *dest, size_t size, const char *format, va_list args) {
    if (!dest || size == 0) return false;
    if (formatBounded(dest, size, format, args) < size) return true;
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

bool listUnremovedFile(char *dest, size_t size, const char *path) {
    const size_t moreLength = sizeof UNREMOVED_FILES_MORE - 1;
    if (size <= moreLength) return false;
    const size_t length = textLength(dest);
    if (length >= moreLength && std::strcmp(dest + length - moreLength, UNREMOVED_FILES_MORE) == 0) return false;
    if (appendTextTo(dest, size - moreLength, "\n")) {
        if (appendTextTo(dest, size - moreLength, path)) return true;
        dest[length] = 0;  // take the separator back
    }
    appendTextTo(dest, size, UNREMOVED_FILES_MORE);
    return false;
}
