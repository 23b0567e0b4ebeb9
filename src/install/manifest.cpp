// The manifest rows, the two subfolders and the rules that place a row.
#include "install/manifest.h"

#include "state/path_join.h"
#include "state/text.h"

// Builds the names and paths a manifest row stands for, and reads a spare file's name back into
// its row, kind and nonce. The builders refuse an index outside their table before using it.
// manifestSparePath writes the form that spareNameRow and spareNameNonce take apart by fixed
// positions, so a change to it must be made in all three.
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

bool manifestSparePath(char *dest, size_t size, const char *installDir, int row, uint32_t nonce, SpareKind kind) {
    if (row < 0 || row >= MANIFEST_ROWS) return false;
    const char *path = destinationPath[row];
    int folderLength = 0;
    // Ends at the last backslash: 6 for "\pages\index.dat", 0 for "\quelt.exe", whose spare then
    // lies in installDir itself.
    for (int i = 0; path[i] != 0; ++i)
        if (path[i] == '\\') folderLength = i;
    char name[MANIFEST_SLOT_SIZE + 16];
    // The mask keeps the nonce to six digits; a longer name would fail spareNameRow's length
    // check. Row 12 with nonce 0xAB gives "\pages\~qs120000ab.tmp" for a temporary file.
    if (!formatTextTo(name, sizeof name, "%.*s\\~qs%02d%06x.%s", folderLength, path, row,
                      static_cast<unsigned>(nonce & 0xFFFFFF), kind == SPARE_BACKUP ? "bak" : "tmp"))
        return false;
    return joinDirect(dest, size, installDir, name);
}

static bool isDecimal(char c) { return c >= '0' && c <= '9'; }
static bool isHex(char c) { return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int spareNameRow(const char *name, SpareKind *kind) {
    // Finds a short name's end first, so the fixed positions below stay inside the string.
    for (int i = 0; i < SPARE_NAME_LENGTH; ++i)
        if (name[i] == 0) return -1;
    if (name[SPARE_NAME_LENGTH] != 0) return -1;
    if (name[0] != '~' || lowerCaseLetter(name[1]) != 'q' || lowerCaseLetter(name[2]) != 's') return -1;
    if (!isDecimal(name[3]) || !isDecimal(name[4])) return -1;
    for (int i = 5; i < 11; ++i)
        if (!isHex(name[i])) return -1;
    if (name[11] != '.') return -1;
    char ext[4] = {lowerCaseLetter(name[12]), lowerCaseLetter(name[13]), lowerCaseLetter(name[14]), 0};
    SpareKind found;
    if (ext[0] == 't' && ext[1] == 'm' && ext[2] == 'p') found = SPARE_TEMPORARY;
    else if (ext[0] == 'b' && ext[1] == 'a' && ext[2] == 'k') found = SPARE_BACKUP;
    else return -1;
    int row = (name[3] - '0') * 10 + (name[4] - '0');
    // Two digits reach 99, but only 0 to 23 are rows. kind may be null and is written only on
    // success.
    if (row >= MANIFEST_ROWS) return -1;
    if (kind) *kind = found;
    return row;
}

// Checks nothing itself: the name must have passed spareNameRow. Digits "0000ab" give 10 * 16 + 11
// = 171.
uint32_t spareNameNonce(const char *name) {
    uint32_t nonce = 0;
    for (int i = 5; i < 11; ++i) {
        const char c = lowerCaseLetter(name[i]);
        nonce = nonce * 16 + static_cast<uint32_t>(isDecimal(c) ? c - '0' : c - 'a' + 10);
    }
    return nonce;
}

int manifestRowFolder(int row) {
    if (row < 0 || row >= MANIFEST_ROWS) return -1;
    const char *path = destinationPath[row];
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot) {
        const char *folder = installSubfolders[slot];
        int i = 0;
        while (folder[i] != 0 && folder[i] == path[i]) ++i;
        // The backslash must follow, or a longer folder name that merely begins with the slot's
        // text would match.
        if (folder[i] == 0 && path[i] == '\\') return slot;
    }
    return -1;
}
