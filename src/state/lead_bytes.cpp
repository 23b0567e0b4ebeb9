// The lead-byte table and the character-wise text rules built on it.
#include "state/lead_bytes.h"

#include <cstring>

// Both statics start zeroed, so until the ranges are set each byte counts as a single-byte
// character.
static bool leadBytes[256];
static bool anyLeadByte;

void setLeadByteRanges(const unsigned char *ranges, size_t maxBytes) {
    memset(leadBytes, 0, sizeof leadBytes);
    anyLeadByte = false;
    if (!ranges) return;
    for (size_t at = 0; at + 1 < maxBytes && (ranges[at] || ranges[at + 1]); at += 2) {
        // The counter is wider than a byte: an unsigned char would wrap at a range ending in 0xFF
        // and loop forever.
        for (unsigned byte = ranges[at]; byte <= ranges[at + 1]; ++byte) leadBytes[byte] = anyLeadByte = true;
    }
}

bool isLeadByte(unsigned char byte) { return leadBytes[byte]; }

bool isDoubleByteCodePage() { return anyLeadByte; }

size_t characterSize(const char *text) {
    if (!text || !text[0]) return 0;
    // Answering 1 for a lead byte before the terminator keeps the loops that advance by this size
    // from stepping over the end.
    return isLeadByte(static_cast<unsigned char>(text[0])) && text[1] ? 2 : 1;
}

const char *lastSeparator(const char *text) {
    const char *last = nullptr;
    if (!text) return nullptr;
    // Scans forward from the start, since a 0x5C byte seen alone could be a trail byte.
    for (const char *at = text; *at; at += characterSize(at)) {
        if (*at == '\\') last = at;
    }
    return last;
}

char *lastSeparator(char *text) { return const_cast<char *>(lastSeparator(static_cast<const char *>(text))); }

bool endsWithSeparator(const char *text) {
    const char *last = lastSeparator(text);
    return last && last[1] == 0;
}

size_t characterBoundary(const char *text, size_t limit) {
    size_t at = 0;
    if (!text) return 0;
    while (text[at]) {
        // Not characterSize, which would report a cut lead byte as 1 and hide it from the test
        // below.
        size_t size = isLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
        // A lead byte before the terminator is what is left of a cut character.
        if (size == 2 && !text[at + 1]) break;
        // With two double-byte characters and limit 3, at is 2 and 2 + 2 exceeds 3, so 2 is
        // returned.
        if (at + size > limit) break;
        at += size;
    }
    return at;
}

size_t characterCount(const char *text) {
    size_t count = 0;
    if (!text) return 0;
    for (const char *at = text; *at; at += characterSize(at)) ++count;
    return count;
}

void upperCaseAscii(char *text) {
    if (!text) return;
    while (*text) {
        size_t size = characterSize(text);
        if (size == 1) *text = upperCaseLetter(*text);
        text += size;
    }
}
