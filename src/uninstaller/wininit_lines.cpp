// Finds the [rename] section of WININIT.INI within the bytes read.
#include "uninstaller/wininit_lines.h"

static constexpr char RENAME_HEADER[] = "[rename]";
static constexpr size_t RENAME_HEADER_LENGTH = sizeof RENAME_HEADER - 1;

// The header is ASCII, so a case-blind byte comparison is the system's own:
// no lead byte of a double-byte code page is among its letters.
static bool startsWithHeader(const char *at, size_t left) {
    if (left < RENAME_HEADER_LENGTH) return false;
    for (size_t i = 0; i < RENAME_HEADER_LENGTH; ++i) {
        char c = at[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != RENAME_HEADER[i]) return false;
    }
    return true;
}

ptrdiff_t renameSectionBody(const char *content, size_t length) {
    if (!content) return -1;
    for (size_t at = 0; at < length; ++at) {
        if (at > 0 && content[at - 1] != '\n') continue;
        if (!startsWithHeader(content + at, length - at)) continue;
        size_t end = at + RENAME_HEADER_LENGTH;
        while (end < length && content[end] != '\n') ++end;
        return static_cast<ptrdiff_t>(end < length ? end + 1 : end);
    }
    return -1;
}
