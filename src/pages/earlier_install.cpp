// Splitting an earlier installation directory into base folder and folder name.
#include "pages/earlier_install.h"

#include "state/absolute_dir.h"
#include "state/constants.h"
#include "state/lead_bytes.h"
#include "state/text.h"

bool splitInstallDir(const char *dir, char *browsePath, size_t browseSize, char *folderName, size_t folderSize) {
    if (!dir || !browsePath || !folderName) return false;
    char base[PATH_SIZE];
    if (!copyTextTo(base, sizeof base, dir)) return false;
    size_t length = textLength(base);
    if (length > 3 && endsWithSeparator(base)) base[--length] = 0;
    if (!isAbsoluteDirectory(base)) return false;
    // An absolute directory has a separator after its drive root at least.
    char *slash = lastSeparator(base);
    const char *name = slash + 1;
    // The base keeps its "\" only as a drive root.
    const size_t baseLength = slash == base + 2 ? 3 : static_cast<size_t>(slash - base);
    if (baseLength >= browseSize || textLength(name) >= folderSize) return false;
    copyTextTo(folderName, folderSize, name);
    base[baseLength] = 0;
    return copyTextTo(browsePath, browseSize, base);
}

// The number at text's part, capped so that a run of digits never overflows;
// text moves past the part and its dot.
static unsigned long readVersionPart(const char *&text) {
    unsigned long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value < 100000000ul ? value * 10 + unsigned(*text - '0') : value;
    while (*text && *text != '.') ++text;
    if (*text == '.') ++text;
    return value;
}

int compareVersions(const char *older, const char *newer) {
    const char *a = older ? older : "";
    const char *b = newer ? newer : "";
    while (*a || *b) {
        const unsigned long left = readVersionPart(a), right = readVersionPart(b);
        if (left != right) return left < right ? -1 : 1;
    }
    return 0;
}
