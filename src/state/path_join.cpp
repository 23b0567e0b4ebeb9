// Path joining: the length rule, the last-character rule and plain joining.
#include "state/path_join.h"

#include <cstring>

#include "state/lead_bytes.h"

namespace {

bool joinWith(char *dest, size_t size, const char *dir, bool separator, const char *name) {
    if (!dest || size == 0) return false;
    if (!dir) dir = "";
    if (!name) name = "";
    size_t dirLength = strlen(dir);
    size_t nameLength = strlen(name);
    size_t total = dirLength + (separator ? 1 : 0) + nameLength;
    if (total >= size) return false;
    // The name may lie inside dest (never in practice); keep it safe anyway.
    memmove(dest + dirLength + (separator ? 1 : 0), name, nameLength);
    if (dest != dir) memmove(dest, dir, dirLength);
    if (separator) dest[dirLength] = '\\';
    dest[total] = 0;
    return true;
}

}  // namespace

bool joinByLength(char *dest, size_t size, const char *dir, const char *name) {
    return joinWith(dest, size, dir, dir && strlen(dir) > 3, name);
}

bool joinByLastChar(char *dest, size_t size, const char *dir, const char *name) {
    return joinWith(dest, size, dir, !endsWithSeparator(dir), name);
}

bool joinDirect(char *dest, size_t size, const char *dir, const char *name) {
    return joinWith(dest, size, dir, false, name);
}
