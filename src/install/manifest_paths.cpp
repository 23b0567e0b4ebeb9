// Longest source and installed paths, measured in the family's unit. The
// names the manifest adds are plain ASCII, so only the directory's own
// length depends on the measure.
#include "install/manifest_paths.h"

#include <cstring>

#include "install/manifest.h"
#include "state/lead_bytes.h"

// What the copy appends to installDir for its files: each row's destination
// and its two spare names, built by the manifest's own rules on an empty
// directory so that a change of those names is measured here too.
static size_t longestInstalledSuffix() {
    size_t longest = 0;
    char path[MANIFEST_SLOT_SIZE + SPARE_NAME_LENGTH + 8];
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        if (manifestDestinationPath(path, sizeof path, "", row) && strlen(path) > longest) longest = strlen(path);
        static const SpareKind kinds[] = {SPARE_TEMPORARY, SPARE_BACKUP};
        for (SpareKind kind : kinds) {
            if (manifestSparePath(path, sizeof path, "", row, 0xFFFFFF, kind) && strlen(path) > longest)
                longest = strlen(path);
        }
    }
    return longest;
}

static size_t longestSubfolderSuffix() {
    size_t longest = 0;
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot)
        if (strlen(installSubfolders[slot]) > longest) longest = strlen(installSubfolders[slot]);
    return longest;
}

size_t longestSourcePath(const char *sourceDir, PathMeasure measure) {
    size_t longestName = 0;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        size_t length = strlen(sourceName[row]);
        if (length > longestName) longestName = length;
    }
    return measuredLength(sourceDir, measure) + (endsWithSeparator(sourceDir) ? 0 : 1) + longestName;
}

size_t longestInstalledPath(const char *installDir, PathMeasure measure) {
    return measuredLength(installDir, measure) + longestInstalledSuffix();
}

size_t longestInstalledFolder(const char *installDir, PathMeasure measure) {
    return measuredLength(installDir, measure) + longestSubfolderSuffix();
}

size_t largestInstallDirLength() {
    const size_t byFiles = MAX_FILE_PATH_LENGTH - longestInstalledSuffix();
    const size_t byFolders = MAX_FOLDER_PATH_LENGTH - longestSubfolderSuffix();
    return byFiles < byFolders ? byFiles : byFolders;
}
