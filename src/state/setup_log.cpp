// The form of a log line.
#include "state/setup_log.h"

#include "state/text.h"

// Builds one log line in the caller's buffer: the time first, then the event up to the room left,
// then the line end.
static constexpr char CUT_MARK[] = "...";

size_t formatLogLine(char *dest, size_t size, const LogTime &time, const char *event) {
    if (!dest || size == 0) return 0;
    dest[0] = 0;
    if (size < 3) return 0;
    // The remainders hold each field to its width, since %04u sets only a minimum.
    formatTextTo(dest, size - 2, "%04u-%02u-%02u %02u:%02u:%02u.%03u ", time.year % 10000, time.month % 100,
                 time.day % 100, time.hour % 100, time.minute % 100, time.second % 100, time.millisecond % 1000);
    size_t length = textLength(dest);
    const size_t last = size - 3;  // room for "\r\n" and the terminator
    const char *at = event ? event : "";
    for (; *at && length < last; ++at) {
        const unsigned char c = static_cast<unsigned char>(*at);
        dest[length++] = c < ' ' ? ' ' : char(c);
    }
    // Text is left over, so the mark overwrites the last three characters: with size 640 it fills
    // 634 to 636.
    if (*at && last >= sizeof CUT_MARK - 1) {
        length = last - (sizeof CUT_MARK - 1);
        for (const char *mark = CUT_MARK; *mark; ++mark) dest[length++] = *mark;
    }
    dest[length++] = '\r';
    dest[length++] = '\n';
    dest[length] = 0;
    return length;
}
