// The manifest rows, the two subfolders and the rules that place a row.
#include "install/manifest.h"

#include "state/path_join.h"
#include "state/text.h"

bool manifestResourceName(char *dest, size_t size, int row) {
    if (!rowFromResource(row) || row >= MANIFEST_ROWS) return false;
    return formatTextTo(dest, size, "FILE%d", row);
}

bool manifestSourcePath(char *dest, size_t size, const char *sourceDir, int row) {
    if (row < 0 || row >= MANIFEST_ROWS) return false;
    return joinByLastChar(dest, size, sourceDir, sourceName[row]);
}

bool manifestDestinationPath(char *dest, size_t size, const char *installDir, int row) {
    if (row < 0 || row >= MANIFEST_ROWS) return false;
    return joinDirect(dest, size, installDir, destinationPath[row]);
}

bool manifestSubfolderPath(char *dest, size_t size, const char *installDir, int slot) {
    if (slot < 0 || slot >= SUBFOLDER_COUNT) return false;
    return joinDirect(dest, size, installDir, installSubfolders[slot]);
}

bool manifestTemporaryPath(char *dest, size_t size, const char *installDir, int row) {
    if (row < 0 || row >= MANIFEST_ROWS) return false;
    const char *path = destinationPath[row];
    int folderLength = 0;
    for (int i = 0; path[i] != 0; ++i)
        if (path[i] == '\\') folderLength = i;
    char name[MANIFEST_SLOT_SIZE + 16];
    if (!formatTextTo(name, sizeof name, "%.*s\\~qset%02d.tmp", folderLength, path, row)) return false;
    return joinDirect(dest, size, installDir, name);
}
