// The copy step's portable rules: the texts built from paths, the form of
// its own temporary folder's name, and how a resolved path betrays a link.
#include "install/copy_step.h"

#include <cstring>

#include "state/lead_bytes.h"
#include "state/text.h"

void formatCopyFailure(char *dest, size_t size, const char *from, const char *to) {
    if (size == 0) return;
    // Characters of the format that are not the two "%.*s".
    const size_t fixed = sizeof COPY_FAILURE_FORMAT - 1 - 2 * (sizeof "%.*s" - 1);
    const size_t room = size - 1 > fixed ? size - 1 - fixed : 0;
    size_t fromShown = textLength(from);
    size_t toShown = textLength(to);
    if (fromShown + toShown > room) {
        // Each path keeps at least half of the room, or all it needs if less.
        const size_t half = room / 2;
        if (fromShown > half && toShown > half) {
            fromShown = half;
            toShown = room - half;
        } else if (fromShown > half) {
            fromShown = room - toShown;
        } else {
            toShown = room - fromShown;
        }
    }
    fromShown = characterBoundary(from, fromShown);  // never half a double-byte character
    toShown = characterBoundary(to, toShown);
    formatTextTo(dest, size, COPY_FAILURE_FORMAT, int(fromShown), from, int(toShown), to);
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

bool payloadFolderProcess(const char *name, uint32_t *pid) {
    const size_t prefixLength = sizeof PAYLOAD_FOLDER_PREFIX - 1;
    if (std::strncmp(name, PAYLOAD_FOLDER_PREFIX, prefixLength) != 0) return false;
    const char *at = name + prefixLength;
    uint64_t numbers[2] = {0, 0};
    for (int part = 0; part < 2; ++part) {
        const char *digits = at;
        while (*at >= '0' && *at <= '9') {
            numbers[part] = numbers[part] * 10 + uint64_t(*at - '0');
            if (numbers[part] > 0xFFFFFFFFu) return false;
            ++at;
        }
        const size_t count = size_t(at - digits);
        // The setup writes no leading zero, so "007" is somebody else's name.
        if (count == 0 || (count > 1 && digits[0] == '0')) return false;
        if (part == 0 && *at++ != '.') return false;
    }
    if (*at != 0) return false;
    if (pid) *pid = uint32_t(numbers[0]);
    return true;
}

// The path without the prefix of the platform's long form.
static const char *withoutLongPrefix(const char *path, bool *share) {
    *share = false;
    if (std::strncmp(path, "\\\\?\\UNC\\", 8) == 0) {
        *share = true;
        return path + 8;
    }
    if (std::strncmp(path, "\\\\?\\", 4) == 0) return path + 4;
    return path;
}

bool resolvesInPlace(const char *resolved, const char *resolvedFolder, const char *name) {
    bool resolvedShare = false, folderShare = false;
    resolved = withoutLongPrefix(resolved, &resolvedShare);
    resolvedFolder = withoutLongPrefix(resolvedFolder, &folderShare);
    if (resolvedShare != folderShare) return false;
    // The folder part comes from the same platform call for both, byte for
    // byte; the entry's own name may differ in the case of its letters.
    const size_t folderLength = textLength(resolvedFolder);
    if (folderLength == 0 || std::strncmp(resolved, resolvedFolder, folderLength) != 0) return false;
    const char *rest = resolved + folderLength;
    if (!endsWithSeparator(resolvedFolder)) {
        if (*rest != '\\') return false;
        ++rest;
    }
    for (; *rest && *name; ++rest, ++name)
        if (lowerCaseLetter(*rest) != lowerCaseLetter(*name)) return false;
    return *rest == 0 && *name == 0;
}
