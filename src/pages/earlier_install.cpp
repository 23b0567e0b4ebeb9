// Splitting an earlier installation directory into base folder and folder name.
#include "pages/earlier_install.h"

#include <cstring>

#include "state/constants.h"
#include "state/lead_bytes.h"
#include "state/text.h"

bool splitInstallDir(const char *dir, char *browsePath, size_t browseSize, char *folderName, size_t folderSize) {
    if (!dir || !browsePath || !folderName) return false;
    static char base[PATH_SIZE];
    if (!copyTextTo(base, sizeof base, dir)) return false;
    size_t length = strlen(base);
    if (length > 3 && endsWithSeparator(base)) base[--length] = 0;
    const char letter = static_cast<char>(base[0] | 0x20);
    const bool drive = length > 3 && letter >= 'a' && letter <= 'z' && base[1] == ':' && base[2] == '\\';
    const bool share = length > 2 && base[0] == '\\' && base[1] == '\\';
    char *slash = lastSeparator(base);
    if ((!drive && !share) || !slash || slash[1] == 0) return false;
    const char *name = slash + 1;
    // The base keeps its "\" only as a drive root; a share needs \\server\share above the name.
    const size_t baseLength = drive && slash == base + 2 ? 3 : static_cast<size_t>(slash - base);
    if (share && (slash <= base + 2 || !memchr(base + 2, '\\', baseLength - 2))) return false;
    if (baseLength >= browseSize || textLength(name) >= folderSize) return false;
    copyTextTo(folderName, folderSize, name);
    base[baseLength] = 0;
    return copyTextTo(browsePath, browseSize, base);
}
