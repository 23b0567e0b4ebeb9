// The folder list's path rules for both browsers: when the parent item shows,
// the search pattern, the path line, going up and descending; and the order
// of a fill's items. Portable.
#pragma once
#include <cstddef>
#include <cstdint>

// Folder mode browses browsePath for the destination page; Start Menu mode
// browses programsDir for the shortcut page.
constexpr int FOLDER_MODE = 0;
constexpr int START_MENU_MODE = 1;

// The parent item shows when the path is longer than this: below a drive root
// in folder mode, below the Start Menu folder in Start Menu mode when the
// shortcut page has not measured that folder itself.
constexpr size_t FOLDER_PARENT_LIMIT = 3;
constexpr size_t START_MENU_PARENT_LIMIT = 21;

inline constexpr char PARENT_ITEM_TEXT[] = "........";
// Item texts are read into 256 bytes. A read given 255 of them, as the
// double-click's is, takes at most 254 characters and the terminator.
constexpr size_t ITEM_TEXT_SIZE = 256;
// The longest search pattern, "\*.*".
constexpr size_t SEARCH_PATTERN_LENGTH = 4;

struct FolderRules {
    int mode;
    size_t parentLimit;
};

// The rules of a mode. startMenuLimit, when above 0, is the length of the
// Start Menu folder above which the Start Menu browser may not climb.
FolderRules folderRulesFor(int mode, int startMenuLimit);

bool showsParentItem(const FolderRules &rules, const char *path);
// Whether a "\" goes between the path and a name (pattern, path line, descending).
bool separatesName(const FolderRules &rules, const char *path);

// Appends the search pattern in place and says how many characters it added,
// or refuses (false, path unchanged) when the result would not fit in size.
bool appendSearchPattern(char *path, size_t size, const FolderRules &rules, size_t *appended);
void removeSearchPattern(char *path, size_t appended);

// The path line: the path, the separator, the folder name.
bool formatPathLine(char *line, size_t lineSize, const FolderRules &rules, const char *path, const char *folderName);

// Going up one level in place; a path without "\" stays as it is. Folder mode
// keeps a drive root's backslash (C:\Program files gives C:\).
void goUp(char *path, const FolderRules &rules);

// Descending into name in place. Refused (false, path unchanged) when the new
// path, its search pattern or its path line with folderName would not fit
// pathSize or lineSize: a path is only taken when the list can show it.
bool descendInto(char *path, size_t pathSize, size_t lineSize, const FolderRules &rules, const char *name,
                 const char *folderName);

// Whether an enumerated entry is listed: directories whose name does not
// begin with a dot ("." and ".." included).
bool listsEntry(const char *name, bool isDirectory);

// A fill's items gathered before they go into the list, so that they can go
// in already in the list's text order: each text with the sort key the
// platform made for it once, in blocks the caller owns and grows.
struct GatheredItem {
    uint32_t text;  // offsets into the bytes
    uint32_t key;
    uint32_t keyLength;
    int32_t image;
};

struct GatheredItems {
    unsigned char *bytes;
    size_t byteCount;
    size_t byteCapacity;
    GatheredItem *items;
    size_t count;
    size_t capacity;
};

// Adds an item: its text with its terminator, then its key. Refused (false,
// nothing changed) when either block has no room for it.
bool gatherItem(GatheredItems &gathered, const char *text, const unsigned char *key, size_t keyLength, int image);

const char *gatheredText(const GatheredItems &gathered, size_t index);

// Fills order with the indexes of the gathered items in the list's text
// order: by their keys, byte by byte (a key that is the start of another
// comes first); of items with equal keys the later one comes first, as the
// list's own sorting puts a new item ahead of an equal one (the new-folder
// item ahead of a folder of its name). scratch holds as many indexes.
void orderGatheredItems(const GatheredItems &gathered, uint32_t *order, uint32_t *scratch);
