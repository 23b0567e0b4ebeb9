// The folder list's path rules: thresholds, pattern, path line and the two
// ways of moving, every change bounded by the buffer it is made in; and the
// order of a fill's gathered items.
#include "pages/folder_list.h"

#include <cstring>

#include "state/lead_bytes.h"
#include "state/text.h"

// startMenuLimit counts only in Start Menu mode; folder mode keeps its fixed limit of 3 whatever
// is passed.
FolderRules folderRulesFor(int mode, int startMenuLimit) {
    if (mode == START_MENU_MODE) {
        size_t limit = startMenuLimit > 0 ? static_cast<size_t>(startMenuLimit) : START_MENU_PARENT_LIMIT;
        return FolderRules{START_MENU_MODE, limit};
    }
    return FolderRules{FOLDER_MODE, FOLDER_PARENT_LIMIT};
}

bool showsParentItem(const FolderRules &rules, const char *path) { return textLength(path) > rules.parentLimit; }

// A drive root such as "C:\" is 3 long and brings its own separator, so folder mode adds none
// there but does for "C:\Quelt". Start Menu mode adds one at every length, so its path must not
// end in "\".
bool separatesName(const FolderRules &rules, const char *path) {
    return rules.mode == START_MENU_MODE || textLength(path) > FOLDER_PARENT_LIMIT;
}

bool appendSearchPattern(char *path, size_t size, const FolderRules &rules, size_t *appended) {
    const char *pattern = separatesName(rules, path) ? "\\*.*" : "*.*";
    if (!appendTextTo(path, size, pattern)) return false;
    // The count has to be kept from here: once "C:\" has become "C:\*.*" it is longer than 3, and
    // separatesName would give another answer.
    if (appended) *appended = strlen(pattern);
    return true;
}

void removeSearchPattern(char *path, size_t appended) {
    size_t length = textLength(path);
    if (!path || appended > length) return;
    path[length - appended] = 0;
}

bool formatPathLine(char *line, size_t lineSize, const FolderRules &rules, const char *path, const char *folderName) {
    if (!line || lineSize == 0) return false;
    size_t pathLength = textLength(path);
    size_t nameLength = textLength(folderName);
    bool separator = separatesName(rules, path);
    // The >= keeps one byte for the terminator: "C:\Program files" with "Quelt" is 16 + 1 + 5 = 22
    // characters and needs a line of 23.
    if (pathLength + (separator ? 1 : 0) + nameLength >= lineSize) return false;
    memmove(line, path ? path : "", pathLength);
    if (separator) line[pathLength++] = '\\';
    memmove(line + pathLength, folderName ? folderName : "", nameLength);
    line[pathLength + nameLength] = 0;
    return true;
}

void goUp(char *path, const FolderRules &rules) {
    if (!path) return;
    char *last = lastSeparator(path);
    if (!last) return;
    size_t at = static_cast<size_t>(last - path);
    // For "C:\Program files" the last separator is at 2, so the cut falls at 3 and leaves "C:\";
    // for "C:\Quelt\Sub" it is at 8 and the cut there leaves "C:\Quelt".
    if (rules.mode != START_MENU_MODE && at <= 3) {
        path[at + 1] = 0;
    } else {
        path[at] = 0;
    }
}

bool descendInto(char *path, size_t pathSize, size_t lineSize, const FolderRules &rules, const char *name,
                 const char *folderName) {
    if (!path) return false;
    size_t pathLength = textLength(path);
    size_t nameLength = textLength(name);
    // "Quelt" under "C:\" gives 3 + 0 + 5 = 8; with the 4 of the pattern and the terminator,
    // pathSize must be at least 13.
    size_t newLength = pathLength + (separatesName(rules, path) ? 1 : 0) + nameLength;
    // Reckoned with the longer pattern and with a separator in the path line,
    // which is never less than the next fill will need.
    if (newLength + SEARCH_PATTERN_LENGTH >= pathSize) return false;
    if (newLength + 1 + textLength(folderName) >= lineSize) return false;
    if (separatesName(rules, path)) path[pathLength++] = '\\';
    memmove(path + pathLength, name ? name : "", nameLength);
    path[pathLength + nameLength] = 0;
    return true;
}

bool listsEntry(const char *name, bool isDirectory) { return isDirectory && name && name[0] != '.' && name[0] != 0; }

bool gatherItem(GatheredItems &gathered, const char *text, const unsigned char *key, size_t keyLength, int image) {
    const size_t length = textLength(text) + 1;
    if (gathered.count >= gathered.capacity || !key) return false;
    // Compared with the room left, which cannot wrap because byteCount grows only after this check
    // has passed.
    if (length + keyLength > gathered.byteCapacity - gathered.byteCount) return false;
    GatheredItem &item = gathered.items[gathered.count];
    // Offsets stay valid when the caller moves the block to grow it, where pointers would not.
    // They are 32 bits wide, so the block must stay below 4 GB.
    item.text = static_cast<uint32_t>(gathered.byteCount);
    item.key = static_cast<uint32_t>(gathered.byteCount + length);
    item.keyLength = static_cast<uint32_t>(keyLength);
    item.image = image;
    memmove(gathered.bytes + item.text, text ? text : "", length);
    memmove(gathered.bytes + item.key, key, keyLength);
    gathered.byteCount += length + keyLength;
    ++gathered.count;
    return true;
}

const char *gatheredText(const GatheredItems &gathered, size_t index) {
    // index is the item's place in gathering order, as the entries of order are; it is not checked
    // against count.
    return reinterpret_cast<const char *>(gathered.bytes + gathered.items[index].text);
}

static bool goesBefore(const GatheredItems &gathered, uint32_t first, uint32_t second) {
    const GatheredItem &a = gathered.items[first], &b = gathered.items[second];
    const size_t shorter = a.keyLength < b.keyLength ? a.keyLength : b.keyLength;
    const int compared = memcmp(gathered.bytes + a.key, gathered.bytes + b.key, shorter);
    if (compared != 0) return compared < 0;
    if (a.keyLength != b.keyLength) return a.keyLength < b.keyLength;
    // Both are gathering indexes, so the larger one is the later item. Two different items
    // therefore never tie.
    return first > second;
}

// A merge sort: each half in order, then the two merged through scratch.
static void mergeGathered(const GatheredItems &gathered, uint32_t *order, uint32_t *scratch, size_t count) {
    if (count < 2) return;
    const size_t half = count / 2;
    mergeGathered(gathered, order, scratch, half);
    // Both halves can share scratch from its start, since each call copies its result back into
    // order before it returns.
    mergeGathered(gathered, order + half, scratch, count - half);
    size_t left = 0, right = half;
    for (size_t out = 0; out < count; ++out) {
        // The bounds are tested first, so goesBefore is asked only while both halves have items
        // left. Three items with equal keys come out as 2, 1, 0.
        const bool takeRight = right < count && (left == half || goesBefore(gathered, order[right], order[left]));
        scratch[out] = order[takeRight ? right++ : left++];
    }
    memmove(order, scratch, count * sizeof *order);
}

void orderGatheredItems(const GatheredItems &gathered, uint32_t *order, uint32_t *scratch) {
    for (size_t index = 0; index < gathered.count; ++index) order[index] = static_cast<uint32_t>(index);
    mergeGathered(gathered, order, scratch, gathered.count);
}
