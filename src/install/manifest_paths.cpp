// Longest source and installed paths, a double-byte character counting once.
#include "install/manifest_paths.h"

#include <cstring>

#include "install/manifest.h"
#include "state/lead_bytes.h"

size_t longestSourcePath(const char *sourceDir) {
    size_t longestName = 0;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        size_t length = strlen(sourceName[row]);
        if (length > longestName) longestName = length;
    }
    return characterCount(sourceDir) + (endsWithSeparator(sourceDir) ? 0 : 1) + longestName;
}

size_t longestInstalledPath(const char *installDir) {
    size_t longest = 0;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        size_t length = strlen(destinationPath[row]);
        if (length > longest) longest = length;
    }
    return characterCount(installDir) + longest;
}
