// Start-up rules for the source directory.
#include "shell/startup.h"

#include <cstring>

#include "state/text.h"

bool takeSourceDir(char *dest, size_t size, const char *arguments) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    if (!arguments) return true;
    size_t length = strlen(arguments);
    const char *start = arguments;
    if (length >= 2 && arguments[0] == '"' && arguments[length - 1] == '"') {
        start = arguments + 1;
        length -= 2;
    }
    if (length >= size) return false;
    return formatTextTo(dest, size, "%.*s", static_cast<int>(length), start);
}

void shortenSourceRoot(char *sourceDir) {
    size_t length = textLength(sourceDir);
    if (length > 2 && length < 4) sourceDir[2] = 0;
}
