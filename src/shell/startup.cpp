// Start-up rules for the source directory.
#include "shell/startup.h"

#include <cstring>

#include "state/lead_bytes.h"
#include "state/text.h"

// Cleans the source directory argument and shortens paths in place; this helper only counts a
// length down, so takeSourceDir can trim without writing to its input.
static size_t withoutTrailingBlanks(const char *text, size_t length) {
    // A blank is never the trail byte of a double-byte character.
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    return length;
}

bool takeSourceDir(char *dest, size_t size, const char *arguments) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    if (!arguments) return true;
    size_t length = withoutTrailingBlanks(arguments, strlen(arguments));
    const char *start = arguments;
    // At least 2 characters, so a lone quote is not taken as both ends of a pair.
    if (length >= 2 && arguments[0] == '"' && arguments[length - 1] == '"') {
        start = arguments + 1;
        length = withoutTrailingBlanks(start, length - 2);
    }
    if (length >= size) return false;
    return formatTextTo(dest, size, "%.*s", static_cast<int>(length), start);
}

void shortenSourceRoot(char *sourceDir) {
    size_t length = textLength(sourceDir);
    // Only length 3 qualifies: "D:\" loses its separator, while "D:" is left alone.
    if (length > 2 && length < 4) sourceDir[2] = 0;
}

void cutToFolder(char *path) {
    char *last = lastSeparator(path);
    if (!last) return;
    if (last - path <= 2) last[1] = 0;
    else last[0] = 0;
}
