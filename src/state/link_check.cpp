// How a resolved path betrays a link: the entry's resolved path against the
// resolved path of its folder.
#include "state/link_check.h"

#include <cstring>

#include "state/lead_bytes.h"
#include "state/text.h"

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
