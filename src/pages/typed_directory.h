// The rules for a directory the user types into a page's box rather than
// browses to: its shape, its root and the parents made with it. Portable.
#pragma once
#include <cstddef>

#include "state/constants.h"

// What a typed directory is, before the platform is asked about its drive.
enum TypedShape {
    TYPED_NOT_ABSOLUTE,   // not below a drive root or a share: "..", "Quelt", "C:Quelt", "\\server\share"
    TYPED_DRIVE_ROOT,     // a drive root itself, "C:\": never a folder of the product's own
    TYPED_BAD_NAME,       // a drive path or share with a component the folder rules refuse
    TYPED_NAME_TOO_LONG,  // its last component is longer than a folder name may be
    TYPED_ON_DRIVE,       // X:\folder...
    TYPED_ON_SHARE,       // \\server\share\folder...: refused, the setup installs below a drive root
};
TypedShape typedShape(const char *typed);

// Forward slashes, which the file functions take for separators, become
// backslashes in place, so that C:/Typed/Quelt is read as C:\Typed\Quelt.
// (No code page has "/" as a trail byte; characters are stepped over anyway.)
void readSlashesAsSeparators(char *path);

// Drops one closing "\" in place when something stands below the root, so
// that C:\Typed\Quelt\ is taken as C:\Typed\Quelt; a root keeps its "\".
void dropClosingSeparator(char *path);

// What a page makes of a typed directory before it judges it: its slashes
// read as separators and one closing "\" dropped, in place; then its shape.
TypedShape readTypedShape(char *typed);

// The root of an absolute directory whose free space counts: "X:\" or
// "\\server\share\". False (root emptied) for anything else or when it does
// not fit.
bool directoryRoot(const char *dir, char *root, size_t size);

// The lengths at which dir's parents below its root end: for C:\a\b\c they
// are 4 (C:\a) and 6 (C:\a\b), shallowest first. Returns how many there are,
// at most capacity; 0 for a directory straight below its root.
int parentFolderEnds(const char *dir, size_t *ends, int capacity);

// The most parents one directory can have within PATH_SIZE.
constexpr int MAX_PARENT_FOLDERS = PATH_SIZE / 2;

inline constexpr char NOT_ABSOLUTE_TEXT[] =
    "Type the whole path of the folder: a drive followed by its folders, such as "
    "C:\\Program files\\" DESCRIBED_NAME ".";
inline constexpr char NO_SUCH_DRIVE_TEXT[] = "There is no drive %c: on this computer. Choose one of the drives that "
                                      "\"Browse\" lists.";
inline constexpr char FOLDER_NAME_TOO_LONG_TEXT[] =
    "The name of the installation folder is too long: it may have at most 99 characters.";
inline constexpr char SHORTCUT_FOLDER_TOO_LONG_TEXT[] =
    "The shortcut folder is too long: the path of a shortcut in it would be longer than 259 characters. "
    "Choose a shorter folder.";
inline constexpr char NO_PARENT_FOLDER_TEXT[] =
    "The folder %s does not exist. The shortcut folder is made in a folder that exists: choose one with "
    "\"Browse\" or type another.";
