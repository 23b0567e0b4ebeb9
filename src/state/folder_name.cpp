// Folder-name rules: forbidden characters, dot names, trailing blanks and
// dots, and the device names with or without an extension.
#include "state/folder_name.h"

#include <cstring>

#include "state/lead_bytes.h"

// The devices the platform finds by name in any folder. COM and LPT with a
// digit are matched apart, as are their superscript forms.
static const char DEVICE_NAMES[][8] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};

static bool startsWithPort(const char *name) {
    const char a = upperCaseLetter(name[0]), b = upperCaseLetter(name[1]), c = upperCaseLetter(name[2]);
    return (a == 'C' && b == 'O' && c == 'M') || (a == 'L' && b == 'P' && c == 'T');
}

// The port number after COM or LPT: a digit, or in a single-byte code page
// the superscript digits of code page 1252 (0xB9, 0xB2, 0xB3), which the
// platform reserves as well. Where the code page has lead bytes, these bytes
// begin other characters and the name is no device.
static bool isPortDigit(unsigned char byte) {
    if (byte >= '0' && byte <= '9') return true;
    return !isDoubleByteCodePage() && (byte == 0xB9 || byte == 0xB2 || byte == 0xB3);
}

// The part before the first dot, trailing blanks dropped (the platform drops
// them too: "con .txt" is the console), compared without regard to case.
static bool isDeviceName(const char *name, size_t length) {
    size_t base = 0;
    while (base < length && name[base] != '.') base += characterSize(name + base);
    while (base > 0 && name[base - 1] == ' ') --base;
    if (base == 4 && startsWithPort(name) && isPortDigit(static_cast<unsigned char>(name[3]))) return true;
    for (const char *device : DEVICE_NAMES) {
        size_t deviceLength = strlen(device);
        if (deviceLength != base) continue;
        size_t at = 0;
        while (at < base && upperCaseLetter(name[at]) == device[at]) ++at;
        if (at == base) return true;
    }
    return false;
}

bool isValidFolderNameIn(const char *name, size_t length) {
    if (!name || length == 0) return false;
    bool onlyBlanks = true;
    size_t last = 0;
    for (size_t at = 0; at < length;) {
        size_t size = characterSize(name + at);
        if (size == 0 || at + size > length) return false;
        if (size == 1) {
            unsigned char c = static_cast<unsigned char>(name[at]);
            // A lead byte standing alone is half a character left by a cut.
            if (c < 0x20 || strchr("\\/:*?\"<>|", c) || isLeadByte(c)) return false;
            if (c != ' ') onlyBlanks = false;
        } else {
            onlyBlanks = false;
        }
        last = at;
        at += size;
    }
    if (onlyBlanks) return false;
    if (characterSize(name + last) == 1 && (name[last] == ' ' || name[last] == '.')) return false;
    return !isDeviceName(name, length);
}

bool isValidFolderName(const char *name) {
    if (!name) return false;
    // A separator anywhere (never a trail byte) makes it more than one name.
    return isValidFolderNameIn(name, strlen(name));
}

bool areValidFolderNames(const char *at) {
    if (!at || !*at) return false;
    while (true) {
        const char *end = at;
        while (*end && *end != '\\') end += characterSize(end);
        if (!isValidFolderNameIn(at, static_cast<size_t>(end - at))) return false;
        if (!*end) return true;
        at = end + 1;
    }
}

bool isValidFolderPath(const char *path) {
    if (!path) return false;
    const char *at = path;
    if (isAsciiLetter(at[0]) && at[1] == ':') {
        at += 2;
        if (*at == '\\') ++at;
    }
    return areValidFolderNames(at);
}
