// The folder list's path rules: thresholds, pattern, path line and the two
// ways of moving, every change bounded by the buffer it is made in.
#include "pages/folder_list.h"

#include <cstring>

#include "state/lead_bytes.h"
#include "state/text.h"

FolderRules folderRulesFor(int mode, int startMenuLimit) {
    if (mode == START_MENU_MODE) {
        size_t limit = startMenuLimit > 0 ? static_cast<size_t>(startMenuLimit) : START_MENU_PARENT_LIMIT;
        return FolderRules{START_MENU_MODE, limit};
    }
    return FolderRules{FOLDER_MODE, FOLDER_PARENT_LIMIT};
}

bool showsParentItem(const FolderRules &rules, const char *path) { return textLength(path) > rules.parentLimit; }

bool separatesName(const FolderRules &rules, const char *path) {
    return rules.mode == START_MENU_MODE || textLength(path) > FOLDER_PARENT_LIMIT;
}

bool appendSearchPattern(char *path, size_t size, const FolderRules &rules, size_t *appended) {
    const char *pattern = separatesName(rules, path) ? "\\*.*" : "*.*";
    if (!appendTextTo(path, size, pattern)) return false;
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
