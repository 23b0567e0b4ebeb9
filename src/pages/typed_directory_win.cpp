// A typed directory's parents looked at on the disk: a file where a folder
// would have to be is named before anything is made.
#include "pages/typed_directory_win.h"

#include <windows.h>

#include "pages/typed_directory.h"
#include "state/constants.h"
#include "state/file_kind_win.h"
#include "state/text.h"

bool findFileInPath(const char *dir, char *found, size_t size) {
    static size_t ends[MAX_PARENT_FOLDERS];
    static char path[PATH_SIZE];
    if (!found || size == 0) return false;
    found[0] = 0;
    if (!dir || !copyText(path, dir)) return false;
    const int count = parentFolderEnds(path, ends, MAX_PARENT_FOLDERS);
    for (int level = 0; level <= count; ++level) {
        const size_t end = level < count ? ends[level] : textLength(path);
        const char kept = path[end];
        path[end] = 0;
        const bool file = isFile(path);
        if (file) copyTextTo(found, size, path);
        path[end] = kept;
        if (file) return found[0] != 0;
    }
    return false;
}
