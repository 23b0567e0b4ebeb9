// Folder-name rules: forbidden characters, dot names, trailing blanks and
// dots, and the device names with or without an extension.
#include "state/folder_name.h"

#include <cstddef>
#include <cstring>

#include "state/lead_bytes.h"

static const char *const DEVICE_NAMES[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

static char upperCased(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// The part before the first dot, trailing blanks dropped (the platform drops
// them too: "con .txt" is the console), compared without regard to case.
static bool isDeviceName(const char *name, size_t length) {
    size_t base = 0;
    while (base < length && name[base] != '.') base += characterSize(name + base);
    while (base > 0 && name[base - 1] == ' ') --base;
    for (const char *device : DEVICE_NAMES) {
        size_t deviceLength = strlen(device);
        if (deviceLength != base) continue;
        size_t at = 0;
        while (at < base && upperCased(name[at]) == device[at]) ++at;
        if (at == base) return true;
    }
    return false;
}

// One component of length bytes (not terminated there).
static bool isValidComponent(const char *name, size_t length) {
    if (length == 0) return false;
    bool onlyBlanks = true;
    size_t last = 0;
    for (size_t at = 0; at < length;) {
        size_t size = characterSize(name + at);
        if (size == 1) {
            unsigned char c = static_cast<unsigned char>(name[at]);
            if (c < 0x20 || strchr("\\/:*?\"<>|", c)) return false;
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
    return isValidComponent(name, strlen(name));
}

bool isValidFolderPath(const char *path) {
    if (!path) return false;
    const char *at = path;
    if (((at[0] >= 'A' && at[0] <= 'Z') || (at[0] >= 'a' && at[0] <= 'z')) && at[1] == ':') {
        at += 2;
        if (*at == '\\') ++at;
    }
    if (!*at) return false;
    while (true) {
        const char *end = at;
        while (*end && *end != '\\') end += characterSize(end);
        if (!isValidComponent(at, static_cast<size_t>(end - at))) return false;
        if (!*end) return true;
        at = end + 1;
    }
}
